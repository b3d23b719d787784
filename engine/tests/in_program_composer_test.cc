#include "engine/in_program_composer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/typing.h"

namespace tavel::engine {
namespace {

// A text field at its end: applies what Type answers, or takes the character itself.
std::string TypeIntoField(InProgramComposer& composer, std::string_view keys, int encoding,
                          int layout) {
  std::string field;
  for (const char key : keys) {
    const TextEdit edit = composer.Type(key, encoding, layout);
    if (edit.pass) {
      field += key;
      continue;
    }
    field.resize(field.size() - std::min<std::size_t>(static_cast<std::size_t>(edit.erase), field.size()));
    field += edit.text;
  }
  return field;
}

// What the keyboard engine types for the same keys, as bytes (Unicode Tamil in its one-byte form).
std::string EngineTypes(std::string_view keys, int encoding, int layout) {
  Composer composer;
  std::u16string units;
  TypeKeys(composer, keys, encoding, layout, units);
  return UnitsToBytes(units);
}

TEST(InProgramComposerTest, TypesWhatTheEngineTypesInEveryEncodingAndLayout) {
  struct Case {
    int layout;
    std::string_view keys;
  };
  for (const Case& c : std::initializer_list<Case>{{kLayoutTavel, "vaNakkam nanRi tra"},
                                                   {kLayoutTavel, "n na sri"},
                                                   {kLayoutTamil99, "hhq jhj hkjs bh"},
                                                   {kLayoutTamil97, "abcdef ghij"},
                                                   {kLayoutMylai98, "asdfg hjkl"},
                                                   {kLayoutNewTypewriter, "qwert yuiop"},
                                                   {kLayoutOldTypewriter, "zxcv bnm"},
                                                   {kLayoutQuorel6, "kaa maa"}}) {
    for (int encoding = 0; encoding <= kUnicodeTamil; ++encoding) {
      InProgramComposer composer;
      EXPECT_EQ(TypeIntoField(composer, c.keys, encoding, c.layout),
                EngineTypes(c.keys, encoding, c.layout))
          << "layout " << c.layout << " encoding " << encoding << ": " << c.keys;
    }
  }
}

TEST(InProgramComposerTest, AnswersEraseAndInsertAndKeepsTheBookkeeping) {
  InProgramComposer composer;
  // Tamil99 in TSCII: k, then the long a rewrites the one character k put in.
  EXPECT_EQ(composer.Type('h', kTscii, kLayoutTamil99), (TextEdit{false, 0, "\xB8"}));
  EXPECT_EQ(composer.lastInsertLength(), 1);
  EXPECT_EQ(composer.Type('q', kTscii, kLayoutTamil99), (TextEdit{false, 1, "\xB8\xA1"}));
  EXPECT_EQ(composer.previousKey(), 'q');
  // A key no table has is passed, and nothing typed before it can be replaced any more.
  EXPECT_TRUE(composer.Type('*', kTscii, kLayoutTamil99).pass);
  EXPECT_EQ(composer.lastInsertLength(), 0);

  // The Indic layout and encodings without a table pass every key and touch nothing.
  EXPECT_TRUE(composer.Type('k', kTscii, kLayoutTavelIndic).pass);
  EXPECT_TRUE(composer.Type('k', kUnicodeTamil + 1, kLayoutTavel).pass);
  EXPECT_EQ(composer.previousKey(), '*');

  // Ending the syllable forgets the consonant: the vowel after it stands alone.
  composer.Type('k', kTscii, kLayoutTavel);
  composer.EndSyllable(kTscii, kLayoutTavel);
  EXPECT_EQ(composer.previousKey(), 0);
  EXPECT_EQ(composer.state().state, SyllableState::kIdle);
  EXPECT_EQ(composer.Type('a', kTscii, kLayoutTavel), (TextEdit{false, 0, "\xAB"}));
}

TEST(ComposeKeyTest, PackedResultsAndClusterErase) {
  struct Case {
    int encoding;
    int erase;
  };
  // A vowel after the two-key cluster "tr" erases the cluster's tail.
  for (const Case& c : std::initializer_list<Case>{{1, 1}, {2, 1}, {3, 2}, {6, 2}}) {
    InProgramComposer composer;
    std::array<char, kComposeBufferSize> out{};
    composer.ComposeKey('t', ' ', out, c.encoding, 0);
    composer.ComposeKey('r', 't', out, c.encoding, 0);
    const ComposeKeyResult r = composer.ComposeKey('a', 'r', out, c.encoding, 0);
    EXPECT_TRUE(r.replace()) << c.encoding;
    EXPECT_EQ(r.eraseCount(), c.erase) << c.encoding;
    EXPECT_EQ(r.packed, (c.erase << 8) | 1) << c.encoding;
  }

  InProgramComposer composer;
  std::array<char, kComposeBufferSize> out{};
  ComposeKeyResult r = composer.ComposeKey('k', ' ', out, 6, 0);
  EXPECT_EQ(r.packed, 0x0000);  // inserted, nothing erased
  EXPECT_EQ(std::string(out.data()), "\x95\xCD");  // one-byte Unicode Tamil
  r = composer.ComposeKey('*', 'k', out, 2, 0);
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
    InProgramComposer composer;
    std::array<char, kComposeBufferSize> out{};
    for (const Step& s : c.steps) {
      EXPECT_EQ(composer.ComposeKey(s.key, s.prev, out, 2, c.layout).newSyllable, s.newSyllable)
          << c.layout << " '" << s.key << "' after '" << s.prev << "'";
    }
  }
}

}  // namespace
}  // namespace tavel::engine
