/*
 * Checks the Windows-1252 mapping and the UTF-8 and UTF-16 conversions in both directions,
 * including malformed input.
 */
#include <gtest/gtest.h>

#include "tavel/cp1252.h"
#include "tavel/utf.h"

namespace tavel {
namespace {

TEST(Cp1252, EveryByteRoundTrips) {
  std::string all;
  // Bytes 1–255 must give valid UTF-8 and come back unchanged.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = BytesToCp1252Utf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Cp1252Utf8ToBytes(utf8), all);
}

TEST(Cp1252, HighBytesAndGaps) {
  const struct { unsigned char byte; char32_t ch; } cases[] = {
      {0x80, 0x20AC}, {0x81, 0x0081}, {0x8D, 0x008D}, {0x91, 0x2018},
      {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xFF, 0x00FF}, {0x41, 0x41}};
  // Each pair is checked in both directions; the failed message shows the byte as a number.
  for (const auto& c : cases) {
    EXPECT_EQ(Cp1252ToUnicode(c.byte), c.ch) << int(c.byte);
    EXPECT_EQ(UnicodeToCp1252(c.ch), c.byte) << int(c.byte);
  }
  EXPECT_FALSE(UnicodeToCp1252(0x0B95));  // a Tamil letter is no Windows-1252 character
  // UTF-8 for a character outside the set cannot be turned back into bytes.
  EXPECT_FALSE(Cp1252Utf8ToBytes("\xe0\xae\x95"));
}

TEST(Utf, RejectsMalformedSequences) {
  // Each sequence must be refused by both the validator and the UTF-16 conversion.
  for (const char* bad : {"\xc0\x80", "\xe0\xae", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80"}) {
    EXPECT_FALSE(IsValidUtf8(bad)) << bad;
    EXPECT_FALSE(Utf8ToUtf16(bad));
  }
}

TEST(Utf, Utf16RoundTripWithSurrogates) {
  const std::string text = "a\xe0\xae\xb5\xf0\x9f\x98\x80";  // a, வ, an emoji
  auto u16 = Utf8ToUtf16(text);
  ASSERT_TRUE(u16);
  // The character above U+FFFF must become two surrogate units.
  EXPECT_EQ(*u16, (std::u16string{u'a', 0x0BB5, 0xD83D, 0xDE00}));
  EXPECT_EQ(Utf16ToUtf8(*u16), text);
}

}  // namespace
}  // namespace tavel
