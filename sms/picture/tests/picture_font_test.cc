/*
 * Checks the picture font's glyph table code by code: each glyph's width, pre and post against the
 * tables here, each row string's length and characters, and where Latin letters sit in the rows.
 * Every glyph is read through GlyphFor, indexed by the unsigned byte value.
 */
#include "sms/picture/picture_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tavel::sms {
namespace {

// Widths of codes 0x20..0xFF, sixteen a row.
constexpr int kWidths[14][16] = {
    {3, 1, 3, 7, 5, 7, 5, 1, 2, 2, 5, 5, 2, 4, 2, 4},      {3, 1, 3, 3, 3, 3, 3, 3, 3, 3, 1, 2, 3, 3, 3, 3},
    {4, 3, 3, 3, 3, 3, 3, 3, 3, 1, 3, 4, 3, 5, 5, 3},      {3, 4, 3, 3, 3, 3, 3, 5, 3, 3, 3, 2, 4, 2, 3, 4},
    {2, 3, 3, 3, 3, 3, 3, 3, 3, 1, 2, 3, 1, 5, 3, 3},      {3, 3, 3, 3, 2, 3, 3, 5, 3, 3, 3, 3, 1, 3, 4, 0},
    {7, 7, 9, 7, 7, 6, 10, 5, 5, 5, 6, 6, 5, 6, 6, 7},     {8, 4, 4, 3, 4, 4, 4, 5, 9, 6, 6, 6, 5, 5, 7, 6},
    {0, 7, 5, 5, 5, 5, 5, 5, 5, 5, 5, 12, 12, 14, 13, 12}, {6, 6, 7, 8, 6, 5, 5, 0, 7, 5, 4, 4, 5, 4, 5, 4},
    {5, 5, 6, 7, 7, 5, 6, 6, 8, 6, 7, 6, 4, 4, 5, 7},      {7, 4, 6, 6, 6, 8, 6, 6, 6, 6, 6, 7, 6, 5, 5, 6},
    {7, 7, 5, 7, 7, 8, 7, 7, 7, 5, 5, 5, 7, 5, 8, 8},      {10, 9, 8, 5, 5, 8, 8, 7, 7, 9, 9, 11, 11, 8, 4, 6},
};

// Only codes 0x92 to 0x96 have a nonzero pre; control codes are skipped before this is asked, and
// every other code expects 0.
int ExpectedPre(int code) {
  switch (code) {
    case 0x92: case 0x93: return -3;
    case 0x94: return -1;
    case 0x95: return 1;
    case 0x96: return -2;
    default: return 0;
  }
}

TEST(PictureFont, MetricsOfEveryCode) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const Glyph& g = GlyphFor(static_cast<unsigned char>(code));
    // Codes 0 to 31 have no glyph: zero width and zero advance, and their pre and post go
    // unchecked.
    if (code < 32) {
      EXPECT_EQ(g.Advance(), 0);
      EXPECT_EQ(g.width, 0);
      continue;
    }
    // Row (code - 32) / 16 and column code % 16 find the width, since 32 is a multiple of 16; 'A'
    // (0x41) gives row 2, column 1, width 3, the width of its rows checked in LatinPlacement.
    EXPECT_EQ(g.width, kWidths[(code - 32) / 16][code % 16]);
    EXPECT_EQ(g.pre, ExpectedPre(code));
    // Every glyph but the space is followed by one blank column.
    EXPECT_EQ(g.post, code == 0x20 ? 0 : 1);
  }
}

TEST(PictureFont, RowsAreNineDrawnRowsOfTheGlyphWidth) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const Glyph& g = GlyphFor(static_cast<unsigned char>(code));
    ASSERT_LE(g.width, kMaxGlyphWidth);
    bool inked = false;
    for (int r = 0; r < kGlyphRows; ++r) {
      const std::string row = g.rows[r];
      // Rows past the drawn ones must be empty strings, and drawn rows exactly as long as the
      // width.
      EXPECT_EQ(row.size(), r < kDrawnGlyphRows ? static_cast<size_t>(g.width) : 0u) << "row " << r;
      EXPECT_EQ(row.find_first_not_of(" #"), std::string::npos) << "row " << r;
      inked = inked || row.find('#') != std::string::npos;
    }
    // Every printable code with room draws something.
    if (code > 0x20 && g.width > 0) {
      EXPECT_TRUE(inked);
    }
  }
}

TEST(PictureFont, LatinPlacement) {
  const char* const a[] = {"   ", " # ", "# #", "# #", "###", "# #", "# #", "   ", "   "};
  for (int r = 0; r < kDrawnGlyphRows; ++r) EXPECT_STREQ(GlyphFor('A').rows[r], a[r]) << r;
  // Small letters leave rows 0-1 to ascenders and rows 7-8 to descenders.
  EXPECT_EQ(std::string(GlyphFor('o').rows[1]).find('#'), std::string::npos);
  EXPECT_NE(std::string(GlyphFor('o').rows[2]).find('#'), std::string::npos);
  EXPECT_NE(std::string(GlyphFor('l').rows[0]).find('#'), std::string::npos);
  EXPECT_NE(std::string(GlyphFor('g').rows[8]).find('#'), std::string::npos);
  EXPECT_EQ(std::string(GlyphFor('g').rows[1]).find('#'), std::string::npos);
}

}  // namespace
}  // namespace tavel::sms
