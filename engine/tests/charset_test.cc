/*
 * Tests the encoding tables and conversions. Spell looks up the bytes for a consonant code and a
 * vowel code in one encoding's table. Cell reads raw table entries, checked here for shape. The
 * name functions map encoding and layout numbers to display names and back. ToUnits widens the
 * resulting bytes into UTF-16 units for a given encoding and layout.
 */
#include "engine/charset.h"

#include <gtest/gtest.h>

#include <string>

#include "tavel/text.h"

namespace tavel::engine {
namespace {

// The expected strings are space-separated upper-case byte pairs such as "A6 B8"; an empty result
// dumps as "".
std::string Hex(std::string_view bytes) { return HexDump(bytes); }

struct SpellCase {
  char consonant;
  char vowel;
  int encoding;
  const char* hex;  // expected bytes
};

// The cases cover one- and two-byte cells, prefix signs that come before the consonant byte, and
// empty cells such as '^' with 'a' in TAB.
TEST(Spell, CellsOfEveryTable) {
  const SpellCase cases[] = {
      // TSCII: base, own u form, prefix and two-part signs.
      {'k', 'a', kTscii, "B8"},
      {'k', 'u', kTscii, "CC"},
      {'k', 'e', kTscii, "A6 B8"},
      {'k', 'o', kTscii, "A6 B8 A1"},
      {'k', 'Q', kTscii, "A6 B8 AA"},
      {'j', 'U', kTscii, "83 A5"},
      {'a', 'i', kTscii, "FE"},
      {'^', 'Q', kTscii, "AA"},
      {'W', 'a', kTscii, "82"},
      {'7', 'q', kTscii, "EF EE"},
      // TAB: ti is one byte, the pulli is a second byte.
      {'d', 'i', kTab, "AE"},
      {'k', 'i', kTab, "E8 A4"},
      {'k', 'q', kTab, "E8 A2"},
      {'k', 'O', kTab, "AB E8 A3"},
      {'1', 'q', kTab, "F8 A2 F8 A2"},
      {'a', 'Q', kTab, "E5 F7"},
      {'^', 'a', kTab, ""},
      // TAM: dead consonants have their own bytes, some below 0x80.
      {'k', 'q', kTam, "82"},
      {'k', 'i', kTam, "41"},
      {'x', 'u', kTam, "FE A7"},
      {'4', 'q', kTam, "A1 9F"},
      {'n', 'X', kTam, "AC F9"},
      // Tavel and the older encoding derived from it.
      {'k', 'A', kTavel, "8D 91"},
      {'k', 'A', kQuorel6, "8D 5B"},
      {'k', 'E', kQuorel6, "7E 8D"},
      {'w', 'I', kTavel, "FF"},
      {'w', 'I', kQuorel6, "B7"},
      {'t', 'U', kTavel, "B3 96"},
      {'t', 'U', kQuorel6, "B3 7C"},
      {'g', 'i', kQuorel6, "9A 5D"},
      {'k', 'Q', kTavel, "97 8D E3"},
      {'a', 'Q', kTavel, "8A E3"},
      {'^', 'X', kTavel, "80"},
      {'^', 'A', kTavel, ""},
      {'2', 'q', kTavel, "B9 B4"},
      // Unicode Tamil, by rule.
      {'k', 'a', kUnicodeTamil, "95"},
      {'k', 'q', kUnicodeTamil, "95 CD"},
      {'x', 'O', kUnicodeTamil, "95 CD B7 CB"},
      {'a', 'q', kUnicodeTamil, "83"},
      {'a', 'e', kUnicodeTamil, "8E"},
      {'^', 'a', kUnicodeTamil, ""},
      {'^', 'q', kUnicodeTamil, "CD"},
      {'W', 'q', kUnicodeTamil, "B8 CD B0 C0"},
      {'1', 'q', kUnicodeTamil, "B1 CD B1 CD"},
      {'1', 'a', kUnicodeTamil, ""},
      {0, 'i', kUnicodeTamil, "87"},  // consonant code 0 is "no consonant"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(Spell(c.consonant, c.vowel, c.encoding)), c.hex)
        << "consonant " << c.consonant << " vowel " << c.vowel << " encoding " << c.encoding;
  }
}

// Romanised output is plain ASCII. A 'q' vowel adds nothing after a consonant, so ('k','q') gives
// "k", while with the 'a' row it gives "q". The cell ('7','a') is empty.
TEST(Spell, RomanisedSpellsTheCodes) {
  EXPECT_EQ(Spell('k', 'a', kRomanised), "ka");
  EXPECT_EQ(Spell('k', 'X', kRomanised), "kX");
  EXPECT_EQ(Spell('k', 'q', kRomanised), "k");
  EXPECT_EQ(Spell('a', 'q', kRomanised), "q");
  EXPECT_EQ(Spell('^', 'X', kRomanised), "ai");
  EXPECT_EQ(Spell('^', 'Q', kRomanised), "au");
  EXPECT_EQ(Spell('a', 'X', kRomanised), "X");
  EXPECT_EQ(Spell('W', 'a', kRomanised), "W");
  EXPECT_EQ(Spell('2', 'q', kRomanised), "nth");
  EXPECT_EQ(Spell('7', 'q', kRomanised), "Gc");
  EXPECT_EQ(Spell('7', 'a', kRomanised), "");
}

// Unknown consonant or vowel codes, a zero vowel, and encodings with no table here (Devanagari,
// 16-bit TSCII, -1, 99) all give an empty string.
TEST(Spell, UnknownCodesAndEncodingsGiveNothing) {
  EXPECT_EQ(Spell('B', 'a', kTavel), "");
  EXPECT_EQ(Spell('k', 'z', kTavel), "");
  EXPECT_EQ(Spell('k', 0, kTavel), "");
  EXPECT_EQ(Spell('k', 'a', kUnicodeDevanagari), "");
  EXPECT_EQ(Spell('k', 'a', kTscii16), "");
  EXPECT_EQ(Spell('k', 'a', -1), "");
  EXPECT_EQ(Spell('k', 'a', 99), "");
}

// Properties every table must keep, whatever a transcription slip might do to one cell.
TEST(Spell, TableShape) {
  // Checked for every encoding up to Unicode Tamil. Rows 33 and above are empty, no cell holds a
  // zero byte or exceeds kMaxCellBytes, and rows 1 to 23 are full. Rows 25 to 31 are filled only
  // in column 12, and row 24 only in columns 0 and 12.
  for (int enc = 0; enc <= kUnicodeTamil; ++enc) {
    for (int col = 0; col < kTableColumns; ++col) {
      for (int row = 33; row < kTableRows; ++row) EXPECT_EQ(Cell(row, col, enc), "");
      for (int row = 0; row < kTableRows; ++row) {
        const auto cell = Cell(row, col, enc);
        EXPECT_EQ(cell.find('\0'), std::string_view::npos) << row << "," << col << "/" << enc;
        EXPECT_LE(cell.size(), kMaxCellBytes);
        const bool cluster = row >= 25 && row <= 31;
        if (cluster) {
          EXPECT_EQ(cell.empty(), col != 12) << row << "," << col << "/" << enc;
        }
        if (row == 24) {
          EXPECT_EQ(cell.empty(), col != 0 && col != 12) << col << "/" << enc;
        }
        if (row >= 1 && row <= 23) {
          EXPECT_FALSE(cell.empty()) << row << "," << col << "/" << enc;
        }
      }
    }
  }
  // The Unicode table holds only low bytes of assigned Tamil letters and signs.
  for (int row = 0; row < kTableRows; ++row) {
    // The limits are 0x82 to 0xCD. ToUnits later adds the Tamil block base, so 0x95 becomes
    // U+0B95.
    for (int col = 0; col < kTableColumns; ++col) {
      for (unsigned char b : Cell(row, col, kUnicodeTamil)) {
        EXPECT_TRUE(b >= 0x82 && b <= 0xCD) << row << "," << col;
      }
    }
  }
}

// Lookup by name ignores case ("unicode tamil" gives 6, "TAMIL99" gives 1) but needs the whole
// name, so "Unicode" gives -1. Numbers out of range give an empty name.
TEST(Names, ListsAndLookUp) {
  EXPECT_EQ(EncodingName(0), "Romanised");
  EXPECT_EQ(EncodingName(3), "TAB - TamilNet99 Bilingual");
  EXPECT_EQ(EncodingName(13), "TSCII 1.6");
  EXPECT_EQ(EncodingName(14), "");
  EXPECT_EQ(EncodingName(-1), "");
  EXPECT_EQ(LayoutName(4), "New Typewriter");
  EXPECT_EQ(LayoutName(7), "Quorel-6");
  EXPECT_EQ(LayoutName(8), "");
  EXPECT_EQ(EncodingByName("unicode tamil"), 6);
  EXPECT_EQ(EncodingByName("tscii"), 2);
  EXPECT_EQ(EncodingByName("TSCII 1.6"), 13);
  EXPECT_EQ(EncodingByName("Unicode"), -1);
  EXPECT_EQ(LayoutByName("TAMIL99"), 1);
  EXPECT_EQ(LayoutByName("quorel-6"), 7);
  EXPECT_EQ(LayoutByName(""), -1);
}

// Each Unicode encoding adds its own base to the byte. With the Tavel layout, Tamil 0x95 gives
// U+0B95. With the Indic layout, Tamil 0x15 also lands on U+0B95. Devanagari 0x15 gives U+0915
// with either layout, Bengali 0x15 gives U+0995, and Gurmukhi 0x15 gives U+0A15.
TEST(ToUnits, BlocksPerEncodingAndLayout) {
  EXPECT_EQ(ToUnits("\x95\xBE", kUnicodeTamil, kLayoutTavel), u"\u0B95\u0BBE");
  EXPECT_EQ(ToUnits("\x15", kUnicodeDevanagari, kLayoutTavelIndic), u"\u0915");
  EXPECT_EQ(ToUnits("\x15", kUnicodeDevanagari, kLayoutTamil99), u"\u0915");
  EXPECT_EQ(ToUnits("\x15", kUnicodeTamil, kLayoutTavelIndic), u"\u0B95");
  EXPECT_EQ(ToUnits("\x15", kUnicodeTelugu, 6), u"\u0C15");
  EXPECT_EQ(ToUnits("\x15", kUnicodeMalayalam, 6), u"\u0D15");
  EXPECT_EQ(ToUnits("\x15", kUnicodeBengali, 6), u"\u0995");
  EXPECT_EQ(ToUnits("\x15", kUnicodeGujarati, 6), u"\u0A95");
  EXPECT_EQ(ToUnits("\x15", kUnicodeGurmukhi, 6), u"\u0A15");
  // 8-bit encodings: one unit per byte, unchanged.
  EXPECT_EQ(ToUnits("\x8D\x91", kTavel, kLayoutTavel), u"\u008D\u0091");
}

// Under Tamil99, ASCII bytes such as "[" and "a" are kept while 0xB7 moves to U+0BB7. Under the
// Indic layout, 0x4D still moves to U+0BCD.
TEST(ToUnits, SymbolBytesStayAsciiInUnicodeTamil) {
  // Tamil99's Shift+O types "[": it must not become the unassigned U+0B5B.
  EXPECT_EQ(ToUnits("[", kUnicodeTamil, kLayoutTamil99), u"[");
  EXPECT_EQ(ToUnits("a\xB7", kUnicodeTamil, kLayoutTamil99), u"a\u0BB7");
  // Block offsets of the Indic layout are all below 0x80 and must still move.
  EXPECT_EQ(ToUnits("\x4D", kUnicodeTamil, kLayoutTavelIndic), u"\u0BCD");
}

// With room for only two units, three input bytes write two and the call returns 2; the second
// unit is U+0BCD, from 0xCD.
TEST(ToUnits, BoundedOutput) {
  char16_t out[2];
  EXPECT_EQ(ToUnits("\x95\xCD\xB7", kUnicodeTamil, 0, out), 2u);
  EXPECT_EQ(out[1], u'\u0BCD');
}

}  // namespace
}  // namespace tavel::engine
