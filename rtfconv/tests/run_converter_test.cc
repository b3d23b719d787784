/*
 * Checks the glyph record table and the byte-level conversion of runs between 8-bit Tamil
 * encodings named by four-letter tags, plus the TSCII to RTF Unicode escape step. Each
 * table-driven test passes an input run with a source and target tag to ConvertRun and compares
 * hex dumps of the result, so a mismatch prints readable bytes along with the case label and
 * direction. Error cases check the exact message returned for an unknown tag. The Unicode target
 * is checked to come out as RTF escapes.
 */
#include "rtfconv/run_converter.h"

#include <gtest/gtest.h>

#include <string>

#include "rtfconv/glyph_records.h"
#include "tavel/text.h"

namespace tavel::rtf {
namespace {

// Builds a byte string from integers; each int is narrowed to char, so values from 0x80 to 0xFF
// become the high bytes the encodings use. A 0 stays inside the string rather than ending it,
// which the zero-byte case relies on.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Checks the shape of the record table: exactly 20 records, each found by its own tag, G0 either
// empty or 23 entries, the listed marker groups at most one byte each, and groups 19 and 20 always
// empty.
TEST(GlyphRecords, TwentyTagsAndMarkersAreSingleBytes) {
  EXPECT_EQ(AllEncodingRecords().size(), 20u);
  for (const GlyphRecord& record : AllEncodingRecords()) {
    // Looking up every record's tag must succeed; the streamed tag names the failing record.
    ASSERT_TRUE(FindEncodingRecord(record.tag)) << record.tag;
    // G0 lists the 23 consonants wherever a record has content.
    EXPECT_TRUE(record.g[0].empty() || record.g[0].size() == 23) << record.tag;
    // These group indexes hold single markers, so each may be empty or one byte but never longer.
    for (int marker : {2, 3, 4, 5, 8, 11, 14, 15, 17}) {
      EXPECT_LE(record.g[marker].size(), 1u) << record.tag << " G" << marker;
    }
    EXPECT_TRUE(record.g[19].empty() && record.g[20].empty()) << record.tag;
  }
  // An unknown tag gives an error whose message ends with the tag itself.
  auto unknown = FindEncodingRecord("XYZW");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message, "Unrecognised Encoding : XYZW");
  // ASCI, which the font classifier can return, has no encoding record, so lookup fails for it
  // too.
  EXPECT_FALSE(FindEncodingRecord("ASCI"));
}

// One conversion case: a label for failure output, source and target tags, the input run and the
// exact bytes expected.
struct RunCase {
  const char* what;
  const char* source;
  const char* target;
  std::string in;
  std::string expected;
};

// Each row exercises one glyph rule in one direction, and many rules appear both ways: for
// example, a joined form in one encoding splits into two glyphs where the target lacks it. The
// BAMI and U_DE rows expect their input back unchanged.
TEST(ConvertRun, GlyphRules) {
  const RunCase cases[] = {
      {"consonant + aa sign", "TS17", "TAVL", Bytes({0xB8, 0xA1}), Bytes({0x8D, 0x91})},
      {"o + au mark joins", "TAVL", "TS17", Bytes({0x8A, 0xE3}), Bytes({0xB6})},
      {"o alone", "TAVL", "TS17", Bytes({0x8A, 0x8D}), Bytes({0xB4, 0xB8})},
      {"au splits where the target lacks it", "TS17", "TAVL", Bytes({0xB6}), Bytes({0x8A, 0xE3})},
      {"dead consonant without glyph", "TAVL", "TAB1", Bytes({0x99}), Bytes({0xE8, 0xA2})},
      {"consonant + pulli becomes a dead glyph", "TAB1", "TS17", Bytes({0xE8, 0xA2}),
       Bytes({0xEC})},
      {"consonant + pulli stays split", "TAB1", "TAB1", Bytes({0xE8, 0xA2}), Bytes({0xE8, 0xA2})},
      {"u-ligature", "TS17", "TAB1", Bytes({0xD2}), Bytes({0xB9})},
      {"uu-ligature", "TAVL", "TS17", Bytes({0xBE}), Bytes({0xE2})},
      {"u-ligature from consonant + u sign", "THAR", "TS17", Bytes({0x67, 0x5B}), Bytes({0xD2})},
      {"uu-ligature from consonant + uu sign", "KANI", "TS17", Bytes({0xBD, 0xDB}), Bytes({0xE2})},
      {"a ligature base is still a consonant that takes pulli", "THAR", "TS17", Bytes({0x67, 0x3B}),
       Bytes({0xF4})},
      {"u-form + lengthening mark to TSCII", "TAVL", "TS17", Bytes({0xAE, 0x96}), Bytes({0xDF})},
      {"u-form + lengthening mark to Quorel-6", "TAVL", "QOR6", Bytes({0xAE, 0x96}),
       Bytes({0xAE, 0x7C})},
      {"uu-form split where the target has none", "TS17", "TAVL", Bytes({0xDF}),
       Bytes({0xAE, 0x96})},
      {"i ligature", "TAVL", "TS17", Bytes({0x8E}), Bytes({0xB8, 0xA2})},
      {"ii ligature", "TAVL", "TS17", Bytes({0x8F}), Bytes({0xB8, 0xA3})},
      {"other letters by position", "TAVL", "TS17", Bytes({0x81, 0x91}), Bytes({0xAB, 0xA1})},
      {"punctuation class", "TS17", "TAB1", Bytes({0x2A}), Bytes({0xB7})},
      {"ASCII passes", "TAVL", "TS17", "Hello, 42!", "Hello, 42!"},
      {"empty record passes", "BAMI", "TS17", Bytes({0xB8, 0xA1, 0x8A}), Bytes({0xB8, 0xA1, 0x8A})},
      {"empty record passes", "U_DE", "TAB1", Bytes({0xE8, 0x41}), Bytes({0xE8, 0x41})},
      {"zero byte does not end the run", "TS17", "TAVL", Bytes({0xB8, 0x00, 0xB8}),
       Bytes({0x8D, 0x00, 0x8D})},
      {"Thunaivan u ligature", "THUN", "TS17", Bytes({0xF1}), Bytes({0x83, 0xA4})},
      {"Thunaivan uu ligature", "THUN", "TS17", Bytes({0xEC}), Bytes({0x85, 0xA5})},
      {"Tharagai K: and &", "THAR", "TS17", "K:&", Bytes({0xE3, ':'})},
      {"Tharagai u sign after consonant", "THAR", "TS17", "g[", Bytes({0xD2})},
      {"Tharagai consonant that also has a u-ligature", "THAR", "TS17", "g", Bytes({0xC0})},
      {"Tharagai > and A", "THAR", "TS17", ">A", ",_"},
  };
  // ASSERT stops the whole test at the first failed conversion, so *out is never read from an
  // error result.
  for (const RunCase& c : cases) {
    auto out = ConvertRun(c.in, c.source, c.target);
    ASSERT_TRUE(out) << c.what;
    // Hex dumps make differences in high bytes readable in the failure message.
    EXPECT_EQ(HexDump(*out), HexDump(c.expected)) << c.what << " " << c.source << "->" << c.target;
  }
}

// An unknown source tag is reported through the result with the same message as the record lookup;
// the text is not passed through.
TEST(ConvertRun, UnknownTagIsAnError) {
  auto out = ConvertRun("abc", "NOPE", "TS17");
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().message, "Unrecognised Encoding : NOPE");
}

// Where the target has no single glyph for a letter, the expected output writes it as the
// consonant followed by a separate vowel sign glyph.
TEST(ConvertRun, LettersWithoutATargetGlyphAreConsonantAndSign) {
  const RunCase cases[] = {
      {"nga-u ligature", "TS17", "TAVL", Bytes({0x99, 0xB8}), Bytes({0x9A, 0x94, 0x8D})},
      {"nga-uu ligature", "TAB1", "QOR6", Bytes({0xC4}), Bytes({0x9A, 0x7B})},
      {"nya-u form", "TS17", "TAVL", Bytes({0x9A}), Bytes({0xA3, 0x94})},
      {"nya-uu form", "TAB1", "TAVL", Bytes({0xC6}), Bytes({0xA3, 0x95})},
      // Tavel writes nya-u as nya + u sign: A3 alone is the consonant.
      {"Tavel nya", "TAVL", "TS17", Bytes({0xA3, 0x8D}), Bytes({0xBB, 0xB8})},
      {"Tavel nya-u", "TAVL", "TAB1", Bytes({0xA3, 0x94}), Bytes({0xEB, 0xA7})},
      {"e sign, consonant, au mark", "TAVL", "TS17", Bytes({0x97, 0x8D, 0xE3}),
       Bytes({0xA6, 0xB8, 0xAA})},
      {"consonant, La", "TAVL", "TS17", Bytes({0x8D, 0xE3}), Bytes({0xB8, 0xC7})},
  };
  // Same success-then-compare check as in GlyphRules.
  for (const RunCase& c : cases) {
    auto out = ConvertRun(c.in, c.source, c.target);
    ASSERT_TRUE(out) << c.what;
    EXPECT_EQ(HexDump(*out), HexDump(c.expected)) << c.what << " " << c.source << "->" << c.target;
  }
  // The word of the report, through the RTF converter to Unicode.
  auto out = ConvertRun(Bytes({0xA3, 0x91, 0xEE, 0xC5}), "TAVL", "U_TA");
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, "\\u2974?\\u3006?\\u2985?\\u2990?\\u3021?");
}

// The cases cover signs written before the consonant in TSCII coming out after it, two-part signs,
// split ligatures, a sign with no consonant, and RTF special characters in literal text being
// escaped.
TEST(TsciiToUnicodeEscapes, LettersAndSigns) {
  const struct {
    std::string tscii;
    const char* rtf;
  } cases[] = {
      {Bytes({0xA6, 0xB8, 0xA1}), "\\u2965?\\u3018?"},           // kO, sign after consonant
      {Bytes({0xA7, 0xB8, 0xA1}), "\\u2965?\\u3019?"},           // kOO
      {Bytes({0xA6, 0xB8, 0xAA}), "\\u2965?\\u3020?"},           // kau
      {Bytes({0xA8, 0xB8}), "\\u2965?\\u3016?"},                 // kai
      {Bytes({0xA6, 0xB8}), "\\u2965?\\u3014?"},                 // ke
      {Bytes({0xB8, 0xA2}), "\\u2965?\\u3007?"},                 // ki
      {Bytes({0xCC, 0xDC}), "\\u2965?\\u3009?\\u2965?\\u3010?"},  // ku kuu
      {Bytes({0x9A}), "\\u2974?\\u3009?"},                       // nyu keeps its u sign
      {Bytes({0xEC}), "\\u2965?\\u3021?"},                       // k dead
      {Bytes({0x87, 0xA1}), "\\u2965?\\u3021?\\u2999?\\u3006?"},  // kssaa
      {Bytes({0x8C}), "\\u2965?\\u3021?\\u2999?\\u3021?"},
      {Bytes({0x82}), "\\u3000?\\u3021?\\u2992?\\u3008?"},        // sri
      {Bytes({0xCA, 0xCB}), "\\u2975?\\u3007?\\u2975?\\u3008?"},
      {Bytes({0xAB, 0xB7, 0x80, 0x9F}), "\\u2949?\\u2947?\\u3046?\\u3058?"},
      {Bytes({0xA6}), "\\u3014?"},                                // a sign with no consonant
      {Bytes({0xA6, 0xAB}), "\\u3014?\\u2949?"},
      {"a\\u{b}", "a\\\\u\\{b\\}"},                              // literal text stays literal
      {Bytes({0x91, 0x0D}), "\\'91\\'0d"},
  };
  // The hex dump of the input labels each failure, since most inputs are unprintable.
  for (const auto& c : cases) EXPECT_EQ(TsciiToUnicodeEscapes(c.tscii), c.rtf) << HexDump(c.tscii);
}

// Checks the Unicode target from both a TSCII source and a Tavel source.
TEST(ConvertRun, ToUnicodeGoesThroughTscii) {
  auto out = ConvertRun(Bytes({0xA6, 0xB8, 0xA1}), "TS17", "U_TA");
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, "\\u2965?\\u3018?");
  // Tavel ka + aa sign.
  out = ConvertRun(Bytes({0x8D, 0x91}), "TAVL", "U_TA");
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, "\\u2965?\\u3006?");
}

}  // namespace
}  // namespace tavel::rtf
