/*
 * Tests the compose-window key handling. BuiltInKeys is compared with what the engine itself types
 * for the same keys, and its script switch, backspace and engine-running behaviour are checked.
 * InMailerComposer's packed results and new-syllable flag are covered, and so are the compose
 * window's status text, font-size steps, word lookup and conversion offer. TextField stands in for
 * the window's edit field and records erased and typed bytes.
 */
#include "webmailer/core/compose_key.h"

#include <gtest/gtest.h>

#include <array>

#include "engine/typing.h"
#include "webmailer/core/compose_window.h"

namespace tavel::webmailer {
namespace {

// A field that holds its text and shows the character each key delivers.
class TextField : public EditField {
 public:
  std::string text;
  void EraseBeforeCaret(int count) override {
    // Erasing more than the text holds empties it rather than going past its start; erasing 3 from
    // "ab", for example, leaves "".
    text.erase(text.size() - std::min(text.size(), static_cast<size_t>(count)));
  }
  void TypeCharacter(char c) override { text += c; }
  void Type(BuiltInKeys& keys, std::string_view typed) {
    // The right side of += runs first, so any erase KeyPress asks of the field happens before the
    // returned character is appended.
    for (const char c : typed) text += keys.KeyPress(c, *this);
  }
};

// What the engine itself types for the same keys (no "ta" option, no user keys).
std::string EngineTypes(std::string_view keys, int layout) {
  // A fresh composer for each call, so every case starts from an empty syllable state.
  engine::Composer composer;
  std::u16string units;
  // It uses the same character set as BuiltInKeys, so the two byte outputs can be compared.
  engine::TypeKeys(composer, keys, BuiltInKeys::kCharSet, layout, units);
  return engine::UnitsToBytes(units);
}

TEST(BuiltInKeysTest, TypesWhatTheEngineTypes) {
  struct Case {
    int layout;
    std::string_view keys;
  };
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
    // Every case builds a fresh BuiltInKeys and field, so no state carries over between layouts.
    BuiltInKeys keys(c.layout);
    TextField field;
    field.Type(keys, c.keys);
    EXPECT_EQ(field.text, EngineTypes(c.keys, c.layout)) << c.layout << " " << c.keys;
  }
  BuiltInKeys keys(0);
  TextField field;
  // One fixed expectation ties the comparison to known bytes: "ka" on layout 0 gives a single
  // byte.
  field.Type(keys, "ka");
  EXPECT_EQ(field.text, "\xB8");  // TSCII ka
}

TEST(BuiltInKeysTest, RomanScriptResetsTheComposerAndBackspaceDoesNot) {
  BuiltInKeys keys(0);
  TextField field;
  field.Type(keys, "k");
  EXPECT_EQ(field.text, "\xEC");  // k with pulli, waiting for a vowel
  keys.set_tamilMode(false);
  // A key typed in Roman mode resets prevKey to 0, so the next Tamil vowel starts afresh instead
  // of joining the earlier k.
  field.Type(keys, "x");
  EXPECT_EQ(keys.prevKey(), 0);
  keys.set_tamilMode(true);
  field.Type(keys, "a");
  EXPECT_EQ(field.text, "\xEC" "x" "\xAB");  // a fresh independent vowel, not "ka"

  BuiltInKeys kept(0);
  TextField second;
  second.Type(kept, "k");
  // Backspace leaves the composer in the state it had after "k", so the "a" that follows still
  // completes the syllable.
  second.text += kept.KeyPress('\b', second);  // the window's field would erase here
  EXPECT_EQ(kept.prevKey(), 'k');
  EXPECT_EQ(kept.composer().state().state, engine::SyllableState::kOneConsonantKey);
  // Clearing the text isolates the byte that "a" produces.
  second.text.clear();
  second.text += kept.KeyPress('a', second);
  EXPECT_EQ(second.text, "\xB8");

  // Bytes of 127 and above pass and change nothing; with the engine running nothing happens.
  EXPECT_EQ(kept.KeyPress('\xE9', second), '\xE9');
  // With the engine running, KeyPress returns the key unchanged and prevKey keeps its last value,
  // 'a'.
  kept.set_engineRunning(true);
  EXPECT_EQ(kept.KeyPress('k', second), 'k');
  EXPECT_EQ(kept.prevKey(), 'a');
}

TEST(BuiltInKeysTest, F12SwitchesTheScriptOnlyWithoutTheEngine) {
  BuiltInKeys keys(1);
  // Only the F12 release is handled; the backquote release returns false.
  EXPECT_FALSE(keys.KeyRelease(BuiltInKeys::kVkBackquote));
  EXPECT_TRUE(keys.KeyRelease(BuiltInKeys::kVkF12));
  EXPECT_FALSE(keys.tamilMode());
  keys.set_engineRunning(true);
  // Once the engine runs, F12 is ignored and the mode stays Roman.
  EXPECT_FALSE(keys.KeyRelease(BuiltInKeys::kVkF12));
  EXPECT_FALSE(keys.tamilMode());
}

TEST(ComposeKeyTest, PackedResultsAndClusterErase) {
  struct Case {
    int encoding;
    int erase;
  };
  // A vowel after the two-key cluster "tr" erases the cluster's tail.
  for (const Case& c : std::initializer_list<Case>{{1, 1}, {2, 1}, {3, 2}, {6, 2}}) {
    InMailerComposer composer;
    std::array<char, kComposeBufferSize> out{};
    composer.ComposeKey('t', ' ', out, c.encoding, 0);
    // Each call passes the previous key alongside the new one, as the window does.
    composer.ComposeKey('r', 't', out, c.encoding, 0);
    const ComposeKeyResult r = composer.ComposeKey('a', 'r', out, c.encoding, 0);
    EXPECT_TRUE(r.replace()) << c.encoding;
    EXPECT_EQ(r.eraseCount(), c.erase) << c.encoding;
    // A replacement packs the erase count in the high byte and 1 in the low byte; an erase of 2,
    // for example, gives 0x0201.
    EXPECT_EQ(r.packed, (c.erase << 8) | 1) << c.encoding;
  }

  InMailerComposer composer;
  std::array<char, kComposeBufferSize> out{};
  ComposeKeyResult r = composer.ComposeKey('k', ' ', out, 6, 0);
  // 0 means the output is inserted with nothing erased.
  EXPECT_EQ(r.packed, 0x0000);  // inserted, nothing erased
  EXPECT_EQ(std::string(out.data()), "\x95\xCD");  // one-byte Unicode Tamil
  r = composer.ComposeKey('*', 'k', out, 2, 0);
  // 0xFF00 marks a pass-through, and the output's first byte is cleared.
  EXPECT_EQ(r.packed, 0xFF00);
  EXPECT_TRUE(r.passThrough());
  EXPECT_EQ(out[0], 0);
  // Layout 6 and encodings without a table are passed on.
  EXPECT_TRUE(composer.ComposeKey('k', ' ', out, 2, 6).passThrough());
  EXPECT_TRUE(composer.ComposeKey('k', ' ', out, 7, 0).passThrough());
}

TEST(ComposeKeyTest, NewSyllableFlag) {
  struct Step {
    char key, prev;
    bool newSyllable;
  };
  struct Case {
    int layout;
    std::vector<Step> steps;
  };
  for (const Case& c : std::vector<Case>{
           {0, {{'k', ' ', true}, {'a', 'k', false}, {'k', 'a', true}, {'k', 'k', true}, {'a', 'k', false},
                {' ', 'a', true}, {'t', ' ', true}, {'h', 't', false}}},
           // Tamil99: the second of a doubling pair continues the syllable it doubles.
           {1, {{'h', ' ', true}, {'h', 'h', false}, {'h', 'h', true}, {'q', 'h', false}}},
           {1, {{'b', ' ', true}, {'h', 'b', false}}},
           // Typewriters never report a new syllable.
           {4, {{'q', ' ', false}, {'w', 'q', false}}}}) {
    InMailerComposer composer;
    std::array<char, kComposeBufferSize> out{};
    for (const Step& s : c.steps) {
      // Encoding 2 is used throughout; only the layout and the key sequence vary.
      EXPECT_EQ(composer.ComposeKey(s.key, s.prev, out, 2, c.layout).newSyllable, s.newSyllable)
          << c.layout << " '" << s.key << "' after '" << s.prev << "'";
    }
  }
}

TEST(ComposeWindowTest, StatusFontSizesLookupAndConversionOffer) {
  EXPECT_EQ(KeyboardStatusText(0, true, std::nullopt, std::nullopt), "  Kbd: Tavel  |  Mode: Tamil");
  EXPECT_EQ(KeyboardStatusText(1, false, std::nullopt, std::nullopt), "  Kbd: Tamil99  |  Mode: Roman");
  // An unknown layout number shows "Unknown".
  EXPECT_EQ(KeyboardStatusText(3, false, std::nullopt, std::nullopt), "  Kbd: Unknown  |  Mode: Roman");
  // A keyboard name and mode, when given, take the place of the built-in ones.
  EXPECT_EQ(KeyboardStatusText(3, false, "Mylai98", true), "  Kbd: Mylai98  |  Mode: Tamil");

  int size = kDefaultFontSize;
  // From the default the first step gives 10, then 8, and 8 stays at 8.
  for (int expected : {10, 8, 8}) EXPECT_EQ(size = SmallerFontSize(size), expected);
  EXPECT_EQ(BiggerFontSize(8), 10);

  EXPECT_EQ(*LookupWord("word\r\nnext line"), "word");
  // A longer selection is cut to 254 bytes.
  EXPECT_EQ(LookupWord(std::string(300, 'w'))->size(), 254u);
  // A selection that starts with a line end has an empty first line and is reported as no
  // selection.
  EXPECT_EQ(LookupWord("\nafter").error().message, "No Selection Available !");
  // The parameters are a leading 2, the word and the number, joined by spaces.
  EXPECT_EQ(LookupParameters("\xC1\xA2", 4242), "2 \xC1\xA2 4242");

  // Empty text offers nothing, plain ASCII offers Tamil conversion, and any byte of 128 or more
  // offers Roman conversion.
  EXPECT_EQ(OfferFor(""), ConversionOffer::None);
  EXPECT_EQ(OfferFor("plain"), ConversionOffer::RomanToTamil);
  EXPECT_EQ(OfferFor("plain \xC1"), ConversionOffer::TamilToRoman);
}

}  // namespace
}  // namespace tavel::webmailer
