/*
 * Tests how the hook sorts each key event, seen in the context of its focused window, into keys
 * that reach the application and keys that are eaten, and what edit, mode toggle, font switch or
 * status request goes with an eaten key. A fake composer records each press and answers with a
 * programmed edit. A fake settings object supplies layout and encoding and counts layout writes. A
 * ProcessState carries the per-context flags that Decide reads and rewrites between calls: Tamil
 * mode, escape pending, kiosk, font switched, spreadsheet pending and wide messages.
 */
#include "engine/tavrtl/key_hook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavel::hook {
namespace {

// Answers every press with a programmed edit and records what it was asked.
class FakeComposer : public Composer {
 public:
  // Every call is recorded, including Shift, before anything else happens. A key that Translate
  // maps to 0 comes back as a default edit and leaves prevKey alone. Any other key stores its
  // translation in prevKey and returns whatever the test put in next.
  ComposerEdit Press(uint32_t virtualKey, bool shift, int encoding, int layout) override {
    presses.push_back({virtualKey, shift, encoding, layout});
    if (Translate(virtualKey, shift) == 0) return {};  // Shift alone is never composed
    prevKey = Translate(virtualKey, shift);
    return next;
  }
  void Reset() override { ++resets; }
  void LoadTavelLayout() override { ++layoutLoads; }
  uint16_t PrevKey() const override { return prevKey; }
  uint16_t Translate(uint32_t virtualKey, bool shift) const override {
    // An unshifted letter becomes lower case by adding 32, so 'K' (0x4B) gives 'k' (0x6B). Every
    // non-letter other than Shift maps to 1, so it counts as a composable press.
    if (virtualKey >= 'A' && virtualKey <= 'Z') return shift ? virtualKey : virtualKey + 32;
    return virtualKey == kVkShift ? 0 : 1;
  }

  struct Call {
    uint32_t virtualKey;
    bool shift;
    int encoding;
    int layout;
  };
  std::vector<Call> presses;
  // The tests below read the four fields as: pass-through flag, replace flag, units to erase, and
  // text.
  ComposerEdit next{false, false, 0, u"x"};
  uint16_t prevKey = 0;
  int resets = 0;
  int layoutLoads = 0;
};

class FakeShared : public SharedSettings {
 public:
  int Layout() const override { return layout; }
  int Encoding() const override { return encoding; }
  void SetLayout(int value) override {
    layout = value;
    ++layoutSets;
  }
  int layout = 0;
  // Decide copies this value into actions.encoding, which is why the first composing test expects
  // 6.
  int encoding = 6;
  int layoutSets = 0;
};

// Builds a key-down event with hook code 0 and all four modifier and extended flags off; the
// helpers below each switch on one flag in a copy.
KeyEvent Down(uint32_t vk) { return {vk, true, 0, false, false, false, false}; }
KeyEvent WithCtrl(KeyEvent e) { e.ctrl = true; return e; }
KeyEvent WithShift(KeyEvent e) { e.shift = true; return e; }

class KeyHookTest : public ::testing::Test {
 protected:
  KeyHookTest() { state.tamilMode = true; }
  KeyActions Decide(const KeyEvent& key, const WindowContext& window = {}) {
    return hook.Decide(key, window);
  }
  FakeComposer composer;
  FakeShared shared;
  ProcessState state;
  // Declared after its three collaborators, so they are constructed before the hook that takes
  // them.
  KeyHook hook{composer, shared, state};
};

// No key in this list may reach the composer or flip Tamil mode: function keys, Alt or Ctrl
// chords, releases, extended keys and hook code 1.
TEST_F(KeyHookTest, KeysThatAlwaysReachTheApplicationUnchanged) {
  struct Case {
    const char* what;
    KeyEvent key;
  };
  KeyEvent alt = Down('K');
  alt.alt = true;
  KeyEvent up = Down('K');
  up.keyDown = false;
  KeyEvent extended = Down('K');
  extended.extended = true;
  KeyEvent otherHookCode = Down('K');
  otherHookCode.hookCode = 1;
  const Case cases[] = {
      {"F1", Down(kVkF1)},       {"F5", Down(0x74)},          {"F10", Down(kVkF10)},
      {"Alt+K", alt},            {"Ctrl+K", WithCtrl(Down('K'))}, {"key release", up},
      {"extended key", extended}, {"hook code 1", otherHookCode},
  };
  for (const Case& c : cases) {
    const KeyActions actions = Decide(c.key);
    EXPECT_EQ(actions.verdict, Verdict::kPass) << c.what;
    EXPECT_FALSE(actions.tamilModeChanged) << c.what;
  }
  EXPECT_TRUE(composer.presses.empty());
  EXPECT_TRUE(state.tamilMode);
}

TEST_F(KeyHookTest, ComposesOnlyInTamilModeAndCarriesTheEdit) {
  composer.next = {false, true, 2, u"ab"};
  KeyEvent peeked = Down('K');
  // Unlike hook code 1 in the previous test, hook code 3 still composes.
  peeked.hookCode = 3;
  const KeyActions actions = Decide(peeked);
  EXPECT_EQ(actions.verdict, Verdict::kEat);
  EXPECT_TRUE(actions.composed);
  EXPECT_EQ(actions.eraseUnits, 2);
  EXPECT_EQ(actions.text, u"ab");
  EXPECT_EQ(actions.encoding, 6);

  composer.next = {false, false, 3, u"c"};  // no replace: nothing is erased
  EXPECT_EQ(Decide(Down('A')).eraseUnits, 0);

  composer.next = {true, false, 0, u""};
  EXPECT_EQ(Decide(Down(0x20)).verdict, Verdict::kPass);

  state.tamilMode = false;
  EXPECT_EQ(Decide(Down('K')).verdict, Verdict::kPass);
  // The three presses are K, A and the space; the K pressed outside Tamil mode never reaches the
  // composer.
  EXPECT_EQ(composer.presses.size(), 3u);
}

// A second hook over its own ProcessState and composer shows that a toggle touches only that
// context. F12 turns it on and calls Reset and LoadTavelLayout once each, the release passes, and
// Ctrl+` turns it off again. Ctrl+F12 on the fixture's context sets switchFont and fontSwitched,
// and that context then reads as out of Tamil mode.
TEST_F(KeyHookTest, F12AndCtrlBackquoteToggleOnlyTheirOwnContext) {
  ProcessState otherState;
  FakeComposer otherComposer;
  KeyHook other(otherComposer, shared, otherState);

  const KeyActions f12 = other.Decide(Down(kVkF12), {});
  EXPECT_EQ(f12.verdict, Verdict::kEat);
  EXPECT_TRUE(f12.tamilModeChanged);
  EXPECT_FALSE(f12.switchFont);
  EXPECT_TRUE(otherState.tamilMode);
  EXPECT_EQ(otherComposer.resets, 1);
  EXPECT_EQ(otherComposer.layoutLoads, 1);
  EXPECT_TRUE(state.tamilMode);  // the first context is untouched

  KeyEvent release = Down(kVkF12);
  release.keyDown = false;
  EXPECT_EQ(other.Decide(release, {}).verdict, Verdict::kPass);
  EXPECT_TRUE(otherState.tamilMode);

  EXPECT_EQ(other.Decide(WithCtrl(Down(kVkBackquote)), {}).verdict, Verdict::kEat);
  EXPECT_FALSE(otherState.tamilMode);

  const KeyActions ctrlF12 = Decide(WithCtrl(Down(kVkF12)));
  EXPECT_TRUE(ctrlF12.switchFont);
  EXPECT_TRUE(state.fontSwitched);
  EXPECT_FALSE(state.tamilMode);
}

TEST_F(KeyHookTest, CtrlShiftBackquoteShowsStatusWithoutToggling) {
  const KeyActions actions = Decide(WithShift(WithCtrl(Down(kVkBackquote))));
  EXPECT_EQ(actions.verdict, Verdict::kEat);
  EXPECT_TRUE(actions.showStatus);
  EXPECT_FALSE(actions.tamilModeChanged);
  EXPECT_TRUE(state.tamilMode);
}

// Escape passes, sets escapePending and resets the composer. A Shift press on its own keeps the
// flag. The next real key also passes, clears the flag and resets the composer a second time
// without being composed. Only the key after that is eaten.
TEST_F(KeyHookTest, EscapeLetsTheNextKeyThroughAndStartsAfresh) {
  EXPECT_EQ(Decide(Down(kVkEscape)).verdict, Verdict::kPass);
  EXPECT_TRUE(state.escapePending);
  EXPECT_EQ(composer.resets, 1);

  EXPECT_EQ(Decide(WithShift(Down(kVkShift))).verdict, Verdict::kPass);  // Shift keeps it
  EXPECT_TRUE(state.escapePending);

  EXPECT_EQ(Decide(Down('K')).verdict, Verdict::kPass);
  EXPECT_FALSE(state.escapePending);
  EXPECT_EQ(composer.resets, 2);
  EXPECT_EQ(composer.presses.size(), 1u);  // only the Shift, which composes nothing

  EXPECT_EQ(Decide(Down('K')).verdict, Verdict::kEat);
}

// Window fields are: top class, title, focused class, focused parent class and grandparent class.
// With encoding 1, a #32770 dialog titled "Save As" passes letters and F12, while one titled
// "Find" composes. With encoding 6 it composes unless wideMessages is off.
TEST_F(KeyHookTest, CommonDialogsGetLatinKeysUnlessUnicodeWorksThere) {
  const WindowContext saveAs{"#32770", "Save As", "Edit", "#32770", ""};
  shared.encoding = 1;
  EXPECT_EQ(Decide(Down('K'), saveAs).verdict, Verdict::kPass);
  EXPECT_EQ(Decide(Down(kVkF12), saveAs).verdict, Verdict::kPass);
  EXPECT_TRUE(state.tamilMode);  // F12 does nothing there

  const WindowContext otherDialog{"#32770", "Find", "Edit", "#32770", ""};
  EXPECT_EQ(Decide(Down('K'), otherDialog).verdict, Verdict::kEat);

  shared.encoding = 6;
  EXPECT_EQ(Decide(Down('K'), saveAs).verdict, Verdict::kEat);
  state.wideMessages = false;
  EXPECT_EQ(Decide(Down('K'), saveAs).verdict, Verdict::kPass);
}

// In kiosk mode, F9 writes layout 1 over 3 and F10 turns Tamil mode on while writing layout 0. F1,
// F8, F11 and F12 pass and turn Tamil mode off without writing any layout, so the count stays at
// 2.
TEST_F(KeyHookTest, KioskFunctionKeys) {
  state.kiosk = true;
  shared.layout = 3;

  const KeyActions f9 = Decide(Down(kVkF9));
  EXPECT_EQ(f9.verdict, Verdict::kEat);
  EXPECT_TRUE(f9.layoutChanged);
  EXPECT_EQ(shared.layout, 1);

  state.tamilMode = false;
  const KeyActions f10 = Decide(Down(kVkF10));
  EXPECT_EQ(f10.verdict, Verdict::kEat);
  EXPECT_TRUE(f10.tamilModeChanged);
  EXPECT_TRUE(state.tamilMode);
  EXPECT_EQ(shared.layout, 0);

  for (uint32_t vk : {kVkF1, kVkF8, kVkF11, kVkF12}) {
    state.tamilMode = true;
    EXPECT_EQ(Decide(Down(vk)).verdict, Verdict::kPass) << vk;
    EXPECT_FALSE(state.tamilMode) << vk;
  }
  EXPECT_EQ(shared.layoutSets, 2);

  state.kiosk = false;
  EXPECT_EQ(Decide(Down(kVkF9)).verdict, Verdict::kPass);
  EXPECT_EQ(shared.layoutSets, 2);
}

// The TEdit rows show that a TTavelSetup parent, or a TTavelSetup grandparent behind a TPanel
// parent, makes the composer get encoding 1 instead of the shared 6. The same grandparent behind a
// TMailer parent does not.
TEST_F(KeyHookTest, ControlPanelFieldsAreTypedInTheTavelEncoding) {
  struct Case {
    WindowContext window;
    int encoding;
  };
  const Case cases[] = {
      {{"", "", "TEdit", "TTavelSetup", ""}, 1},
      {{"", "", "TEdit", "TPanel", "TTavelSetup"}, 1},
      {{"", "", "TEdit", "TPanel", "TMailer"}, 6},
      {{"", "", "TEdit", "TMailer", "TTavelSetup"}, 6},
      {{}, 6},
  };
  for (const Case& c : cases) {
    Decide(Down('K'), c.window);
    ASSERT_FALSE(composer.presses.empty());
    EXPECT_EQ(composer.presses.back().encoding, c.encoding) << c.window.focusedParentClass;
  }
}

// In the XLMAIN / EXCEL6 cell editor, an edit that erases sets spreadsheetPending. The next press
// of the same key is then eaten without a composer call and clears the flag, so a third K composes
// normally. An erasing edit in a plain Edit control leaves the flag clear.
TEST_F(KeyHookTest, SpreadsheetCellEditorEchoAfterBackspacesIsSwallowed) {
  const WindowContext cell{"XLMAIN", "Book1", "EXCEL6", "XLDESK", ""};
  composer.next = {false, true, 1, u"b"};
  EXPECT_EQ(Decide(Down('K'), cell).eraseUnits, 1);
  EXPECT_TRUE(state.spreadsheetPending);

  // The echo of the same key is eaten without composing.
  const KeyActions echo = Decide(Down('K'), cell);
  EXPECT_EQ(echo.verdict, Verdict::kEat);
  EXPECT_FALSE(echo.composed);
  EXPECT_FALSE(state.spreadsheetPending);
  EXPECT_EQ(composer.presses.size(), 1u);

  // A different key composes as usual; outside the cell editor nothing is pending.
  composer.next = {false, false, 0, u"c"};
  EXPECT_TRUE(Decide(Down('K'), cell).composed);
  composer.next = {false, true, 1, u"d"};
  Decide(Down('J'), {"", "", "Edit", "", ""});
  EXPECT_FALSE(state.spreadsheetPending);
}

// The match is on the whole class name: "paneClassDC2" matches, while "pane" and the empty string
// get {0, 0}.
TEST(BackspaceSequenceTest, ClassesNeedingExtraKeyMessages) {
  struct Case {
    std::string_view cls;
    BackspaceSequence sequence;
  };
  const Case cases[] = {
      {"paneClassDC", {2, 2}},      {"paneClassDC2", {2, 2}}, {"MSWinPub", {1, 1}},
      {"Creative Writer", {1, 0}},  {"FRAMES2", {1, 0}},      {"Edit", {0, 0}},
      {"", {0, 0}},                 {"pane", {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(BackspaceSequenceFor(c.cls), c.sequence) << c.cls;
}

// Encodings 2 and 6 share one face, and encodings without a face, here 0 and 7, give an empty
// name.
TEST(SwitchFontFaceTest, FacePerEncoding) {
  EXPECT_EQ(SwitchFontFace(1), "Serenka");
  EXPECT_EQ(SwitchFontFace(2), "TSCu_Serenka");
  EXPECT_EQ(SwitchFontFace(6), "TSCu_Serenka");
  EXPECT_EQ(SwitchFontFace(3), "TAB_Serenka");
  EXPECT_EQ(SwitchFontFace(0), "");
  EXPECT_EQ(SwitchFontFace(7), "");
}

}  // namespace
}  // namespace tavel::hook
