#include <gtest/gtest.h>

#include "ime/common/delivery.h"
#include "ime/common/keymap.h"

namespace tavel::ime {
namespace {

TEST(KeymapTest, KeysReduceByPositionWhateverTheyType) {
  struct Case {
    uint32_t keysym;
    uint32_t keycode;
    uint32_t vk;
    bool extended;
  };
  const Case cases[] = {
      {'a', 30, 'A', false},         // US a
      {'q', 30, 'A', false},         // a French keyboard's A position types q: still VK A
      {0x0430, 33, 'F', false},      // Cyrillic symbol on the F key
      {'`', 41, 0xC0, false},        {'~', 41, 0xC0, false},
      {'1', 2, '1', false},          {'0', 11, '0', false},
      {';', 39, 0xBA, false},        {'/', 53, 0xBF, false},
      {0xFFBE, 59, 0x70, false},     {0xFFC9, 88, 0x7B, false},   // F1, F12
      {0xFF1B, 1, 0x1B, false},      {0xFFE1, 42, 0x10, false},
      {0xFF52, 103, 0x26, true},     {0xFFEA, 100, 0x12, true},   // Up, right Alt
      {0xFF8D, 96, 0x0D, true},      {0xFFB1, 79, 0x61, false},   // keypad Enter, keypad 1
      // Without a key code the symbol's US position is used.
      {'v', 0, 'V', false},          {'N', 0, 'N', false},
      {'"', 0, 0xDE, false},         {'(', 0, '9', false},
      {0xFFC9, 0, 0x7B, false},      {0x0BA4, 0, 0, false},
  };
  for (const Case& c : cases) {
    const VirtualKey key = ReduceKey(c.keysym, c.keycode);
    EXPECT_EQ(key.code, c.vk) << std::hex << c.keysym << " " << c.keycode;
    EXPECT_EQ(key.extended, c.extended) << std::hex << c.keysym << " " << c.keycode;
  }
  EXPECT_EQ(VirtualKeyFromKeycode(5000).code, 0u);
  EXPECT_TRUE(IsModifierKey(0x10));
  EXPECT_TRUE(IsModifierKey(0x5B));
  EXPECT_FALSE(IsModifierKey(0x20));
}

TEST(DeliveryTest, SyllableStaysInPreeditUntilANewOneBegins) {
  Delivery d;
  // "k" -> க் (new syllable), "a" rewrites to க, "a" to கா, "m" begins the next one.
  DeliveryPlan p = d.Apply(false, 0, U"க்", true);
  EXPECT_TRUE(p.commit.empty());
  EXPECT_EQ(p.preedit, U"க்");
  p = d.Apply(true, 2, U"க", true);
  EXPECT_EQ(p.preedit, U"க");
  EXPECT_EQ(p.deleteBefore + p.backspaces, 0);
  p = d.Apply(true, 1, U"கா", true);
  EXPECT_EQ(p.preedit, U"கா");
  p = d.Apply(false, 0, U"ம்", true);
  EXPECT_EQ(p.commit, U"கா");
  EXPECT_EQ(p.preedit, U"ம்");
  EXPECT_EQ(d.Flush(), U"ம்");
  EXPECT_TRUE(d.Pending().empty());
}

TEST(DeliveryTest, ErasingCommittedTextUsesSurroundingTextElseBackspaces) {
  Delivery d;
  d.Apply(false, 0, U"க", true);
  d.Flush();  // committed by a focus change
  DeliveryPlan p = d.Apply(true, 1, U"கா", true);
  EXPECT_EQ(p.deleteBefore, 1);
  EXPECT_EQ(p.backspaces, 0);
  EXPECT_EQ(p.preedit, U"கா");

  Delivery noSurrounding;
  noSurrounding.Apply(false, 0, U"ab", false);
  p = noSurrounding.Apply(true, 4, U"c", false);  // two from the pre-edit, two committed
  EXPECT_EQ(p.backspaces, 2);
  EXPECT_EQ(p.deleteBefore, 0);
  EXPECT_EQ(p.preedit, U"c");

  // An empty replacement erases without inserting.
  p = noSurrounding.Apply(true, 1, U"", false);
  EXPECT_TRUE(p.preedit.empty());
  EXPECT_TRUE(p.preeditChanged);
}

// Typing as a sequence of composed syllables and passed keys, each step with the route and
// commit the application must get so that nothing lands out of order.
TEST(DeliveryTest, PassedKeysNeverOvertakeTextTypedBeforeThem) {
  constexpr uint32_t kSpace = 57, kEnter = 28, kShift = 42, kDot = 52, kRight = 106;
  const PassedKey space{kSpace, U' '}, enter{kEnter, 0}, dot{kDot, U'.'}, right{kRight, 0};
  const PassedKey shift{kShift, 0, true, true};
  const PassedKey enterUp{kEnter, 0, false}, rightUp{kRight, 0, false};
  struct Step {
    const char32_t* syllable;  // composed as a new syllable; nullptr: `key` is passed
    PassedKey key;
    KeyRoute route;
    const char32_t* commit;
  };
  const Step steps[] = {
      // Nothing typed: keys reach the application untouched.
      {nullptr, space, KeyRoute::kPass, U""},
      {nullptr, enter, KeyRoute::kPass, U""},
      {nullptr, enterUp, KeyRoute::kPass, U""},
      // A key that types ends the syllable and travels in the same commit.
      {U"ம்", {}, KeyRoute::kTaken, U""},
      {nullptr, shift, KeyRoute::kPass, U""},  // a modifier ends nothing
      {nullptr, space, KeyRoute::kTaken, U"ம் "},
      // The application may not have applied that commit yet: later keys follow it.
      {nullptr, dot, KeyRoute::kTaken, U"."},
      {nullptr, right, KeyRoute::kForward, U""},
      {nullptr, right, KeyRoute::kForward, U""},  // auto-repeat
      {nullptr, rightUp, KeyRoute::kForward, U""},
      {nullptr, rightUp, KeyRoute::kPass, U""},  // only a held key's release is forwarded
      // A key that types nothing is forwarded behind the syllable it ends.
      {U"க", {}, KeyRoute::kTaken, U""},
      {nullptr, enter, KeyRoute::kForward, U"க"},
      {nullptr, enterUp, KeyRoute::kForward, U""},
      // A new word sent nothing; once it is ended, keys pass directly again.
      {U"த", {}, KeyRoute::kTaken, U""},
      {nullptr, right, KeyRoute::kForward, U"த"},
  };
  Delivery d;
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    const bool syllablePending = !d.Pending().empty();
    const DeliveryPlan p =
        s.syllable != nullptr ? d.Apply(false, 0, s.syllable, true) : d.Pass(s.key);
    EXPECT_EQ(p.route, s.route);
    if (s.syllable == nullptr) {
      EXPECT_EQ(p.commit, s.commit);
      EXPECT_TRUE(p.preedit.empty());
      // The syllable leaves the pre-edit exactly when it is committed.
      EXPECT_EQ(p.preeditChanged, syllablePending && p.route != KeyRoute::kPass);
    }
  }
  EXPECT_TRUE(d.Pending().empty());
}

TEST(DeliveryTest, AfterAFlushKeysPassDirectly) {
  Delivery d;
  d.Apply(false, 0, U"க", true);
  d.Pass({57, U' '});  // sends "க "
  EXPECT_EQ(d.Flush(), U"");
  EXPECT_EQ(d.Pass({52, U'.'}).route, KeyRoute::kPass);
  // Releases of keys forwarded before the flush still follow their press.
  d.Apply(false, 0, U"க", true);
  EXPECT_EQ(d.Pass({28, 0}).route, KeyRoute::kForward);
  d.Flush();
  EXPECT_EQ(d.Pass({28, 0, false}).route, KeyRoute::kForward);
}

}  // namespace
}  // namespace tavel::ime
