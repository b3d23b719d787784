/*
 * Checks the compose window's keyboard handling and its helper functions. BuiltInKeys is driven
 * one key at a time through a TextField, and its output is compared with what the engine's
 * TypeKeys produces for the same keys and layout. Further tests check how the Roman-script switch,
 * backspace, high bytes, the engine-running flag and F12 affect the composer state. The last test
 * covers the status text, font size steps, word lookup and the conversion offer.
 */
#include "webmailer/core/compose_window.h"

#include <gtest/gtest.h>

#include "engine/typing.h"

namespace tavel::webmailer {
namespace {

// A field that holds its text and shows the character each key delivers.
class TextField : public EditField {
 public:
  std::string text;
  void EraseBeforeCaret(int count) override {
    // Never erases more than the whole text: min clamps count to the text size, so erasing 5 from
    // a 2-character text leaves it empty instead of starting the erase before index 0.
    text.erase(text.size() - std::min(text.size(), static_cast<size_t>(count)));
  }
  void TypeCharacter(char c) override { text += c; }
  void Type(BuiltInKeys& keys, std::string_view typed) {
    // Appends whatever KeyPress returns for each key. KeyPress is given this field too, so it may
    // also erase or type through the overrides above, and text gathers both effects.
    for (const char c : typed) text += keys.KeyPress(c, *this);
  }
};

// What the engine itself types for the same keys (no "ta" option, no user keys).
std::string EngineTypes(std::string_view keys, int layout) {
  engine::Composer composer;
  std::u16string units;
  // TypeKeys fills units with UTF-16 code units. UnitsToBytes turns them into a byte string that
  // can be compared directly with TextField::text.
  engine::TypeKeys(composer, keys, BuiltInKeys::kCharSet, layout, units);
  return engine::UnitsToBytes(units);
}

TEST(BuiltInKeysTest, TypesWhatTheEngineTypes) {
  struct Case {
    int layout;
    std::string_view keys;
  };
  // Each case types one key string on one layout. The failure message streams the layout and keys
  // so a failing case can be identified.
  for (const Case& c : std::initializer_list<Case>{{0, "vaNakkam nanRi"},
                                                   {0, "tamiz thaay naadu"},
                                                   {0, "kaa kee kai tra"},
                                                   {0, "n na"},  // word-initial n is the dental na
                                                   {1, "hhq jhj hkjs"},
                                                   {1, "nakkal kkk"},
                                                   {2, "abcdef ghij"},
                                                   {3, "asdfg hjkl"},
                                                   {4, "qwert yuiop"},
                                                   {5, "zxcv bnm"},
                                                   {7, "kaa maa"}}) {
    BuiltInKeys keys(c.layout);
    TextField field;
    field.Type(keys, c.keys);
    EXPECT_EQ(field.text, EngineTypes(c.keys, c.layout)) << c.layout << " " << c.keys;
  }
  // Besides matching the engine, one absolute result is pinned, so a change that moved both sides
  // together would still fail.
  BuiltInKeys keys(0);
  TextField field;
  field.Type(keys, "ka");
  EXPECT_EQ(field.text, "\xB8");  // TSCII ka
}

TEST(BuiltInKeysTest, RomanScriptResetsTheComposerAndBackspaceDoesNot) {
  BuiltInKeys keys(0);
  TextField field;
  field.Type(keys, "k");
  EXPECT_EQ(field.text, "\xEC");  // k with pulli, waiting for a vowel
  // Switching to Roman script clears prevKey to 0, so the later 'a' starts a new vowel instead of
  // joining the pending k.
  keys.set_tamilMode(false);
  field.Type(keys, "x");
  EXPECT_EQ(keys.prevKey(), 0);
  keys.set_tamilMode(true);
  field.Type(keys, "a");
  EXPECT_EQ(field.text, "\xEC" "x" "\xAB");  // a fresh independent vowel, not "ka"

  BuiltInKeys kept(0);
  TextField second;
  second.Type(kept, "k");
  // A backspace leaves prevKey and the composer state untouched, so the next 'a' still completes
  // the syllable begun by 'k'. The text is cleared first so that only that syllable's output is
  // compared.
  second.text += kept.KeyPress('\b', second);  // the window's field would erase here
  EXPECT_EQ(kept.prevKey(), 'k');
  EXPECT_EQ(kept.composer().state().state, engine::SyllableState::kOneConsonantKey);
  second.text.clear();
  second.text += kept.KeyPress('a', second);
  EXPECT_EQ(second.text, "\xB8");

  // Bytes of 127 and above pass and change nothing; with the engine running nothing happens.
  EXPECT_EQ(kept.KeyPress('\xE9', second), '\xE9');
  // While the engine runs, KeyPress hands the key back unchanged and prevKey stays at the 'a'
  // typed earlier.
  kept.set_engineRunning(true);
  EXPECT_EQ(kept.KeyPress('k', second), 'k');
  EXPECT_EQ(kept.prevKey(), 'a');
}

TEST(BuiltInKeysTest, F12SwitchesTheScriptOnlyWithoutTheEngine) {
  BuiltInKeys keys(1);
  // KeyRelease returns true only for a key it acted on. Backquote is ignored, and F12 toggles
  // Tamil to Roman. Once the engine runs, F12 is ignored and the mode stays Roman.
  EXPECT_FALSE(keys.KeyRelease(BuiltInKeys::kVkBackquote));
  EXPECT_TRUE(keys.KeyRelease(BuiltInKeys::kVkF12));
  EXPECT_FALSE(keys.tamilMode());
  keys.set_engineRunning(true);
  EXPECT_FALSE(keys.KeyRelease(BuiltInKeys::kVkF12));
  EXPECT_FALSE(keys.tamilMode());
}

TEST(ComposeWindowTest, StatusFontSizesLookupAndConversionOffer) {
  // Layouts 0 and 1 have names and other numbers show Unknown. A given layout name replaces that
  // label, and the optional mode flag overrides the second argument.
  EXPECT_EQ(KeyboardStatusText(0, true, std::nullopt, std::nullopt), "  Kbd: Tavel  |  Mode: Tamil");
  EXPECT_EQ(KeyboardStatusText(1, false, std::nullopt, std::nullopt), "  Kbd: Tamil99  |  Mode: Roman");
  EXPECT_EQ(KeyboardStatusText(3, false, std::nullopt, std::nullopt), "  Kbd: Unknown  |  Mode: Roman");
  EXPECT_EQ(KeyboardStatusText(3, false, "Mylai98", true), "  Kbd: Mylai98  |  Mode: Tamil");

  int size = kDefaultFontSize;
  // The first step down from kDefaultFontSize gives 10, the next gives 8, and a third stays at 8,
  // so 8 is the floor.
  for (int expected : {10, 8, 8}) EXPECT_EQ(size = SmallerFontSize(size), expected);
  EXPECT_EQ(BiggerFontSize(8), 10);

  // LookupWord keeps only the first line and cuts a long selection to 254 bytes. It fails when
  // that first line is empty.
  EXPECT_EQ(*LookupWord("word\r\nnext line"), "word");
  EXPECT_EQ(LookupWord(std::string(300, 'w'))->size(), 254u);
  EXPECT_EQ(LookupWord("\nafter").error().message, "No Selection Available !");
  EXPECT_EQ(LookupParameters("\xC1\xA2", 4242), "2 \xC1\xA2 4242");

  // Empty text offers nothing. Plain ASCII offers Roman-to-Tamil, and text holding a byte such as
  // 0xC1 offers Tamil-to-Roman.
  EXPECT_EQ(OfferFor(""), ConversionOffer::None);
  EXPECT_EQ(OfferFor("plain"), ConversionOffer::RomanToTamil);
  EXPECT_EQ(OfferFor("plain \xC1"), ConversionOffer::TamilToRoman);
}

}  // namespace
}  // namespace tavel::webmailer
