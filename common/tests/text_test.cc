/*
 * Checks the byte-level text helpers and the one-byte Tamil mapping against tables of inputs and
 * expected results. Each failure message adds HexDump of the input so that control and high bytes
 * stay readable. Trim is held to dropping controls and spaces while TrimBlanks drops only spaces
 * and tabs. The line helpers are checked to agree with each other, the case helpers to fold ASCII
 * letters alone, and the Tamil mapping to round-trip every one of the 256 bytes.
 */
#include "tavel/text.h"

#include <gtest/gtest.h>

#include "tavel/one_byte_tamil.h"

namespace tavel {
namespace {

TEST(Text, TrimTakesControlsAndTrimBlanksOnlySpacesAndTabs) {
  // Trace of the second case: Trim drops the leading CR, LF and space and the trailing 0x01, CR
  // and LF, leaving "a"; TrimBlanks changes nothing because the text starts and ends with a CR or
  // LF, not a blank.
  const struct { std::string_view in, trimmed, blanksTrimmed; } cases[] = {
      {" \t a b \t ", "a b", "a b"},
      {"\r\n a\x01\r\n", "a", "\r\n a\x01\r\n"},
      {"\x01\x1F x \x7F", "x \x7F", "\x01\x1F x \x7F"},  // DEL is above 32
      {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},          // 8-bit Tamil bytes are text
      {" \t\r\n", "", "\r\n"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Trim(c.in), c.trimmed) << HexDump(c.in);
    EXPECT_EQ(TrimBlanks(c.in), c.blanksTrimmed) << HexDump(c.in);
  }
}

TEST(Text, SplitLinesEndsLinesAtEveryBreakButAddsNoneAtTheEnd) {
  // A break is CR LF, a lone LF or a lone CR. A final break closes the last line without opening
  // an empty one, so "a\r\n" gives one line and "\n" one empty line, while empty text gives no
  // lines at all.
  const struct { std::string_view text; std::vector<std::string_view> lines; } cases[] = {
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a"}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"a\r\r\n", {"a", ""}},  // a lone CR, then a CR LF
      {"\n", {""}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitLines(c.text), c.lines) << HexDump(c.text);
    // The owning variant is compared with copies of the same expected views, which holds both
    // splitters to one table.
    const std::vector<std::string> copied(c.lines.begin(), c.lines.end());
    EXPECT_EQ(SplitLinesCopied(c.text), copied) << HexDump(c.text);
  }
  // JoinLines puts CR LF between lines but not after the last, which is why splitting its result
  // gives the list back.
  EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb");
  EXPECT_EQ(SplitLinesCopied(JoinLines({"x", "y"})), (std::vector<std::string>{"x", "y"}));
}

TEST(Text, CaseFoldingIsAsciiOnly) {
  EXPECT_TRUE(EqualsIgnoringCase("Tamil99", "tAMIL99"));
  EXPECT_FALSE(EqualsIgnoringCase("Tamil", "Tamil9"));
  // '@' and '`' sit 32 below 'A' and 'a'; 0xC0 and 0xE0 are a Windows-1252 case pair and
  // bytes of 8-bit Tamil fonts: none of them fold.
  EXPECT_FALSE(EqualsIgnoringCase("@", "`"));
  EXPECT_FALSE(EqualsIgnoringCase("\xC0", "\xE0"));
  EXPECT_FALSE(EqualsIgnoringCase("\xC3\xA9", "\xC3\x89"));

  EXPECT_TRUE(StartsWithIgnoringCase("HEX(2):00", "hex"));
  EXPECT_FALSE(StartsWithIgnoringCase("he", "hex"));
  EXPECT_TRUE(ContainsIgnoringCase("Fonts.TTC", ".ttc"));
  EXPECT_TRUE(ContainsIgnoringCase("abc", ""));
  EXPECT_FALSE(ContainsIgnoringCase("a.tt", ".ttc"));

  EXPECT_TRUE(LessIgnoringCase("apple", "Banana"));
  EXPECT_FALSE(LessIgnoringCase("Banana", "apple"));
  // Equal after folding is not less, and a prefix sorts first, as "ab" before "ABC" shows.
  EXPECT_FALSE(LessIgnoringCase("ABC", "abc"));
  EXPECT_TRUE(LessIgnoringCase("ab", "ABC"));
  EXPECT_TRUE(LessIgnoringCase("z", "\xA0"));  // bytes above 127 after ASCII

  // Only ASCII letters change; the high byte passes through untouched in both directions.
  EXPECT_EQ(LowerCase("Unicode_S.MTX \xC0"), "unicode_s.mtx \xC0");
  EXPECT_EQ(UpperCase("tavel \xE0"), "TAVEL \xE0");
}

TEST(Text, HexDigits) {
  // The length 4 is given because the literal starts with a NUL, which would otherwise end the
  // string at once.
  EXPECT_EQ(HexDump(std::string("\x00\x0F\xA6\xff", 4)), "00 0F A6 FF");
  EXPECT_EQ(HexDump("\xA6\xB8", HexLetters::kLower), "a6 b8");
  EXPECT_EQ(HexDump(""), "");
  // Each rejected character sits right next to one of the digit or letter ranges ('/' before '0',
  // ':' after '9', '@' before 'A', 'G' after 'F', 'g' after 'f'), so an off-by-one range test
  // fails here with -1 expected.
  const struct { char c; int value; } digits[] = {
      {'0', 0}, {'9', 9}, {'a', 10}, {'F', 15}, {'g', -1}, {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}};
  for (const auto& d : digits) EXPECT_EQ(HexDigitValue(d.c), d.value) << d.c;
}

TEST(OneByteTamil, RoundTripsAsciiAndTheTamilBlock) {
  for (int b = 0; b < 256; ++b) {
    const char16_t unit = UnicodeFromOneByteTamil(static_cast<unsigned char>(b));
    // Bytes below 0x80 map to themselves and the rest to 0x0B00 plus the byte, so 0xA6 becomes
    // U+0BA6.
    EXPECT_EQ(unit, b < 0x80 ? b : 0x0B00 + b);
    // The high byte is the unit's upper eight bits: 0 for ASCII, 0x0B for the others.
    EXPECT_EQ(static_cast<unsigned char>(OneByteTamilHighByte(static_cast<unsigned char>(b))), unit >> 8);
    EXPECT_EQ(OneByteTamilFromUnicode(unit), b);
  }
  // 0x0B7F lies in the block but would stand for byte 0x7F, which maps to itself instead; 0x80 and
  // 0xFF are not ASCII; the rest fall outside the block.
  for (char32_t outside : {0x80, 0xFF, 0x0B7F, 0x0C00, 0xFEFF, 0x1F600}) {
    EXPECT_FALSE(OneByteTamilFromUnicode(outside)) << static_cast<int>(outside);
  }
}

}  // namespace
}  // namespace tavel
