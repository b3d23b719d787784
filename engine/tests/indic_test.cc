/*
 * Checks the Indic transliteration of the composer in three ways: whole key runs are typed through
 * the shared Type helper and compared with expected UTF-8 text, single Press calls are checked for
 * the edit and state they report, and IndicCodeValid is probed per script. The typing cases each
 * get a fresh Composer, so nothing carries between rows, while EditsAndState depends on calling
 * Press in order on one composer, since each answer depends on the keys before it.
 */
#include "engine/indic.h"

#include <gtest/gtest.h>

#include "engine/tests/test_util.h"

namespace tavel::engine {
namespace {

using testing::Type;

// One row of the typing table: the encoding and layout to use, the US key characters typed, and
// the UTF-8 text the buffer must then hold.
struct IndicCase {
  int encoding;
  int layout;
  const char* keys;
  const char* expected;
};

TEST(Indic, Typing) {
  const IndicCase cases[] = {
      {kUnicodeDevanagari, 6, "k", "क"},
      {kUnicodeDevanagari, 6, "kk", "क्क"},
      {kUnicodeDevanagari, 6, "kh", "ख"},
      {kUnicodeDevanagari, 6, "kkh", "क्ख"},  // the aspirate keeps the virama
      {kUnicodeDevanagari, 6, "ka", "क"},
      {kUnicodeDevanagari, 6, "kaa", "का"},
      {kUnicodeDevanagari, 6, "ki", "कि"},
      {kUnicodeDevanagari, 6, "kii", "की"},
      {kUnicodeDevanagari, 6, "kx", "क्"},
      {kUnicodeDevanagari, 6, "kxk", "क्क"},
      {kUnicodeDevanagari, 6, "kak", "कक"},
      {kUnicodeDevanagari, 6, "aa", "आ"},
      {kUnicodeDevanagari, 6, "ai", "अइ"},
      {kUnicodeDevanagari, 6, "AUM", "ॐ"},
      {kUnicodeDevanagari, 6, "HRi", "ऋ"},
      {kUnicodeDevanagari, 6, "kHRI", "कॄ"},
      {kUnicodeDevanagari, 6, "aHRI", "अॠ"},
      // A three-key sign after an earlier independent vowel still completes.
      {kUnicodeDevanagari, 6, "akHRI", "अकॄ"},
      {kUnicodeDevanagari, 6, "ak^li", "अकॢ"},
      {kUnicodeDevanagari, 6, "namastee", "नमस्ते"},
      {kUnicodeDevanagari, 6, "ke", "कॆ"},
      {kUnicodeDevanagari, 6, "Ng", "ङ"},
      {kUnicodeDevanagari, 6, "12.", "१२।"},
      {kUnicodeDevanagari, 6, "k.M", "कँ"},
      {kUnicodeDevanagari, 1, "k", "क"},  // the Indic scheme whatever the layout
      {kUnicodeDevanagari, 6, "k*", "क*"},
      {kUnicodeTamil, 6, "kh", "க"},  // no kha in Tamil
      {kUnicodeTamil, 6, "khi", "கி"},
      {kUnicodeTamil, 6, "vaNakkamx", "வணக்கம்"},
      {kUnicodeTamil, 6, "thamizhx", "தமிழ்"},
      {kUnicodeTamil, 6, "nan=xRRi", "நன்றி"},
      {kUnicodeTamil, 6, "srii", "ஸ்ரீ"},
      {kUnicodeTamil, 6, "kSh", "க்ஷ"},
      {kUnicodeTelugu, 6, "ka", "క"},
      {kUnicodeMalayalam, 6, "kk", "ക്ക"},
      {kUnicodeBengali, 6, "kaa", "কা"},
      {kUnicodeGujarati, 6, "ki", "કિ"},
      {kUnicodeGurmukhi, 6, "kaa", "ਕਾ"},
  };
  for (const auto& c : cases) {
    // Type takes the layout before the encoding, the reverse of the field order in IndicCase;
    // swapping the arguments would quietly test another combination.
    EXPECT_EQ(Type(c.keys, c.layout, c.encoding), c.expected)
        << "encoding " << c.encoding << " " << c.keys;
  }
}

TEST(Indic, EditsAndState) {
  Composer c;
  // Press takes a virtual key, so the upper-case letter is the code of the k key itself, pressed
  // without Shift.
  KeyEdit e = c.Press('K', false, kUnicodeDevanagari, 6);
  EXPECT_EQ(e.text(), u"क");
  // A second k keeps the first consonant: it appends a virama and the new consonant without
  // erasing anything.
  e = c.Press('K', false, kUnicodeDevanagari, 6);
  EXPECT_FALSE(e.replace);
  EXPECT_EQ(e.text(), u"्क");
  EXPECT_EQ(c.state().lastOutLen, 1);
  // The h then rewrites only the one unit just typed into the aspirate, so eraseUnits is 1 and the
  // virama before it stays.
  e = c.Press('H', false, kUnicodeDevanagari, 6);
  EXPECT_TRUE(e.replace);
  EXPECT_EQ(e.eraseUnits, 1);
  EXPECT_EQ(e.text(), u"ख");

  // The second "a" after a consonant inserts the sign without erasing.
  Composer a;
  a.Press('K', false, kUnicodeDevanagari, 6);
  // Right after a consonant the first a types nothing (size 0); only the second a inserts the
  // vowel sign.
  EXPECT_EQ(a.Press('A', false, kUnicodeDevanagari, 6).size, 0);
  e = a.Press('A', false, kUnicodeDevanagari, 6);
  EXPECT_FALSE(e.replace);
  EXPECT_EQ(e.text(), u"ा");

  // "*" always passes on and returns to idle.
  Composer s;
  s.Press('K', false, kUnicodeDevanagari, 6);
  // With Shift, the 8 key types the asterisk; it is passed through and resets the Indic state,
  // leaving indicState 1 and lastClass 0.
  EXPECT_TRUE(s.Press('8', true, kUnicodeDevanagari, 6).passThrough);
  EXPECT_EQ(s.state().indic.indicState, 1);
  EXPECT_EQ(s.state().indic.lastClass, 0);
}

TEST(Indic, ScriptMasks) {
  // Validity depends on the script: Tamil accepts 0x15 but not 0x16, Devanagari accepts both, and
  // a non-Unicode encoding, 128 and -1 are all rejected.
  EXPECT_TRUE(IndicCodeValid(kUnicodeTamil, 0x15));
  EXPECT_FALSE(IndicCodeValid(kUnicodeTamil, 0x16));
  EXPECT_TRUE(IndicCodeValid(kUnicodeDevanagari, 0x16));
  EXPECT_FALSE(IndicCodeValid(kTavel, 0x15));
  EXPECT_FALSE(IndicCodeValid(kUnicodeDevanagari, 128));
  EXPECT_FALSE(IndicCodeValid(kUnicodeDevanagari, -1));
}

}  // namespace
}  // namespace tavel::engine
