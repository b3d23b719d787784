// The rendering surface of the message picture: four text lines of 72 x 10 cells, each
// cell "#" (inked) or a blank, and the rendering of one line of Tavel-encoded text into it.
#pragma once

#include <array>
#include <string_view>

namespace tavel::sms {

enum class Alignment { kLeft = 0, kCenter = 1, kRight = 2 };

class TSMSDisplay {
 public:
  static constexpr int kLineCount = 4;
  static constexpr int kWidth = 72;
  static constexpr int kRows = 40;
  static constexpr int kRowsPerLine = 10;

  TSMSDisplay();

  std::string_view Row(int row) const { return {rows_[row].data(), kWidth}; }
  bool Inked(int row, int column) const { return rows_[row][column] == '#'; }
  void ClearRow(int row) { rows_[row].fill(' '); }
  void Ink(int row, int column) { rows_[row][column] = '#'; }

 private:
  std::array<std::array<char, kWidth>, kRows> rows_;
};

// At most this many bytes of a line are rendered.
inline constexpr size_t kMaxRenderedBytes = 511;

// Sum of pre + width + post over the characters of the line.
int LineColumns(std::string_view text);

// First column of a line of `total` columns: lines wider than the display start at 0.
int StartColumn(int total, Alignment alignment);

// Redraws glyph rows 0..8 of line `line` (0..3); row 9 of the band stays blank.
void RenderLine(TSMSDisplay& display, int line, std::string_view text, Alignment alignment);

// Where a display cell appears on the phone picture of the console.
struct PreviewPixel {
  int x;
  int y;
  bool ink;  // black; otherwise the picture's background colour
};

inline constexpr int kPreviewLeft = 42;
inline constexpr int kPreviewTop = 20;

inline PreviewPixel PreviewOf(const TSMSDisplay& display, int row, int column) {
  return {kPreviewLeft + column, kPreviewTop + row, display.Inked(row, column)};
}

// Calls f(PreviewPixel) for the ten rows of line `line`, row by row.
template <typename F>
void ForEachPreviewPixel(const TSMSDisplay& display, int line, F&& f) {
  const int band = TSMSDisplay::kRowsPerLine * line;
  for (int i = 0; i < TSMSDisplay::kRowsPerLine; ++i) {
    for (int j = 0; j < TSMSDisplay::kWidth; ++j) f(PreviewOf(display, band + i, j));
  }
}

}  // namespace tavel::sms
