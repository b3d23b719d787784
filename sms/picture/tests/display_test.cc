#include "sms/picture/display.h"

#include <gtest/gtest.h>

#include <string>

#include "sms/picture/picture_font.h"

namespace tavel::sms {
namespace {

// Columns of glyph row `r` inked by `code` when drawn from column `at`.
std::string Expected(std::string row, unsigned char code, int r, int at) {
  const Glyph& g = GlyphFor(code);
  for (int c = 0; c < g.width; ++c) {
    if (at + c < TSMSDisplay::kWidth && g.Inked(r, c)) row[at + c] = '#';
  }
  return row;
}

const std::string kBlank(TSMSDisplay::kWidth, ' ');

struct PlacementCase {
  const char* name;
  std::string text;
  Alignment alignment;
  int firstGlyphColumn;  // where the first non-blank glyph of the text begins
};

TEST(RenderLine, StartColumnByAlignment) {
  const PlacementCase cases[] = {
      {"left", "A", Alignment::kLeft, 0},
      // " A" takes 3 + 4 = 7 columns; 65 free columns, the odd one goes to the right.
      {"centre rounds down", " A", Alignment::kCenter, 32 + 3},
      {"centre even", "A", Alignment::kCenter, 34},
      {"right", " A", Alignment::kRight, 65 + 3},
      // Codes below 32 take no room.
      {"control bytes", std::string("\x01\x1F") + "A", Alignment::kRight, 68},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSMSDisplay d;
    RenderLine(d, 1, c.text, c.alignment);
    for (int r = 0; r < kDrawnGlyphRows; ++r) {
      EXPECT_EQ(d.Row(10 + r), Expected(kBlank, 'A', r, c.firstGlyphColumn)) << "row " << r;
    }
  }
}

TEST(RenderLine, TooWideLineStartsAtZeroAndIsCutAtTheEdge) {
  // "!" then twelve "W": 2 + 12 * 6 = 74 columns; the last W would reach column 72.
  const std::string text = "!" + std::string(12, 'W');
  for (const auto alignment : {Alignment::kLeft, Alignment::kCenter, Alignment::kRight}) {
    TSMSDisplay d;
    RenderLine(d, 0, text, alignment);
    for (int r = 0; r < kDrawnGlyphRows; ++r) {
      std::string want = Expected(kBlank, '!', r, 0);
      for (int k = 0; k < 12; ++k) want = Expected(want, 'W', r, 2 + 6 * k);
      EXPECT_EQ(d.Row(r), want) << "row " << r;
    }
    // The right stem of the cut W is gone.
    EXPECT_TRUE(d.Inked(1, 68));
  }
}

TEST(RenderLine, NegativePreOverlapsButNeverErasesAndStopsAtColumnZero) {
  // The i sign alone: pre -3 at the start of a line is drawn from column 0.
  TSMSDisplay d;
  RenderLine(d, 0, "\x92", Alignment::kLeft);
  for (int r = 0; r < kDrawnGlyphRows; ++r) EXPECT_EQ(d.Row(r), Expected(kBlank, 0x92, r, 0)) << r;

  // After "A" (columns 0-2, post to 4) the sign moves back to column 1 over the A; the A's
  // inked cells survive the sign's clear ones.
  RenderLine(d, 2, "A\x92", Alignment::kLeft);
  for (int r = 0; r < kDrawnGlyphRows; ++r) {
    EXPECT_EQ(d.Row(20 + r), Expected(Expected(kBlank, 'A', r, 0), 0x92, r, 1)) << r;
  }
}

TEST(RenderLine, RedrawsOnlyItsOwnBandAndKeepsTheSeparatorBlank) {
  TSMSDisplay d;
  RenderLine(d, 0, "MMMMMMMMMMMM", Alignment::kLeft);
  RenderLine(d, 1, "HHHH", Alignment::kLeft);
  RenderLine(d, 1, "I", Alignment::kLeft);  // shorter text leaves no trace of the longer one
  for (int r = 0; r < kDrawnGlyphRows; ++r) EXPECT_EQ(d.Row(10 + r), Expected(kBlank, 'I', r, 0));
  EXPECT_NE(d.Row(1).find('#'), std::string::npos);
  for (const int row : {9, 19, 29, 39}) EXPECT_EQ(d.Row(row), kBlank);
  RenderLine(d, 4, "A", Alignment::kLeft);  // no such line: nothing happens
  RenderLine(d, -1, "A", Alignment::kLeft);
}

TEST(RenderLine, OnlyTheFirst511BytesCount) {
  const std::string text = std::string(511, '\x01') + "A";
  EXPECT_EQ(LineColumns(text), 0);
  TSMSDisplay d;
  RenderLine(d, 0, text, Alignment::kLeft);
  for (int r = 0; r < kDrawnGlyphRows; ++r) EXPECT_EQ(d.Row(r), kBlank);
}

TEST(Preview, CellsMapOntoThePhonePicture) {
  TSMSDisplay d;
  RenderLine(d, 1, "A", Alignment::kLeft);
  const PreviewPixel p = PreviewOf(d, 12, 0);
  EXPECT_EQ(p.x, 42);
  EXPECT_EQ(p.y, 32);
  EXPECT_TRUE(p.ink);
  int count = 0, inked = 0;
  ForEachPreviewPixel(d, 1, [&](const PreviewPixel& px) {
    ++count;
    inked += px.ink;
    EXPECT_GE(px.y, 30);
    EXPECT_LE(px.y, 39);
  });
  EXPECT_EQ(count, 720);
  EXPECT_EQ(inked, 12);  // the A's inked cells
}

}  // namespace
}  // namespace tavel::sms
