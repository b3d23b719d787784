// The console's own bitmap font for the message picture: one record per byte of the
// Tavel encoding, nine drawn rows each.
#pragma once

#include <array>
#include <cstdint>

namespace tavel::sms {

inline constexpr int kGlyphRows = 10;      // the tenth row is blank in every glyph
inline constexpr int kDrawnGlyphRows = 9;
inline constexpr int kMaxGlyphWidth = 16;

struct Glyph {
  int32_t width;  // columns, 0..16
  int32_t pre;    // shift before the glyph; negative moves it back over the previous one
  int32_t post;   // blank columns after the glyph
  std::array<const char*, kGlyphRows> rows;  // "#" inked, blank clear; `width` characters each

  bool Inked(int row, int column) const { return rows[row][column] == '#'; }
  int Advance() const { return pre + width + post; }
};

extern const std::array<Glyph, 256> kPictureFont;

inline const Glyph& GlyphFor(unsigned char code) { return kPictureFont[code]; }

}  // namespace tavel::sms
