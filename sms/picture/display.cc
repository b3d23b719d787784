/*
 * Measures and places one line of text on the display, then draws it one glyph row at a time.
 * LineColumns and RenderLine both go through Rendered, so the width used for alignment counts
 * exactly the bytes that get drawn.
 */
#include "sms/picture/display.h"

#include <algorithm>

#include "sms/picture/picture_font.h"

namespace tavel::sms {

TSMSDisplay::TSMSDisplay() {
  for (auto& row : rows_) row.fill(' ');
}

namespace {

std::string_view Rendered(std::string_view text) { return text.substr(0, std::min(text.size(), kMaxRenderedBytes)); }

}  // namespace

int LineColumns(std::string_view text) {
  int total = 0;
  for (const char c : Rendered(text)) total += GlyphFor(static_cast<unsigned char>(c)).Advance();
  return total;
}

int StartColumn(int total, Alignment alignment) {
  // A line of exactly 72 columns still fits, and it starts at 0 for every alignment.
  if (alignment == Alignment::kLeft || total > TSMSDisplay::kWidth) return 0;
  // Integer division gives the odd free column to the right: a 7-column line leaves 65 free
  // columns and starts at 32.
  if (alignment == Alignment::kCenter) return (TSMSDisplay::kWidth - total) / 2;
  return TSMSDisplay::kWidth - total;
}

void RenderLine(TSMSDisplay& display, int line, std::string_view text, Alignment alignment) {
  if (line < 0 || line >= TSMSDisplay::kLineCount) return;
  text = Rendered(text);
  const int start = StartColumn(LineColumns(text), alignment);
  const int band = TSMSDisplay::kRowsPerLine * line;
  for (int r = 0; r < kDrawnGlyphRows; ++r) {
    display.ClearRow(band + r);
    int pos = start;
    bool full = false;
    for (size_t i = 0; i < text.size() && !full; ++i) {
      const Glyph& g = GlyphFor(static_cast<unsigned char>(text[i]));
      // Clamping at 0 makes a negative pre at the start of a line draw from column 0.
      pos = std::max(0, pos + g.pre);
      for (int cell = 0; cell < g.width; ++cell) {
        // A post or a pre can also carry pos to the edge; never write past it.
        if (pos >= TSMSDisplay::kWidth) {
          full = true;
          break;
        }
        // Only inked cells are written, so a glyph moved back over its neighbour never erases the
        // neighbour's ink.
        if (g.Inked(r, cell)) display.Ink(band + r, pos);
        ++pos;
        if (pos == TSMSDisplay::kWidth) {
          full = true;
          break;
        }
      }
      pos += g.post;
    }
  }
}

}  // namespace tavel::sms
