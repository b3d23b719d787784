/*
 * Builds the 398-byte bitmap in memory from 28 of display rows 0 to 28, then writes it. DroppedRow
 * chooses the row to leave out, and BuildPictureMessage fills the header, the palette and the
 * pixels while noting whether any pixel is inked.
 */
#include "sms/picture/picture_message.h"

#include <string_view>

#include "tavel/files.h"

namespace tavel::sms {
namespace {

// 72 pixels at one bit each make 9 bytes. The 62 header and palette bytes plus 12 x 28 pixel bytes
// give the 398-byte file.
constexpr int kRowBytes = 12;  // 9 bytes of pixels, padded to a multiple of four
constexpr uint32_t kPixelOffset = 62;

void Put16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

int BothInked(const TSMSDisplay& display, int upper, int lower) {
  int n = 0;
  for (int j = 0; j < TSMSDisplay::kWidth; ++j) n += display.Inked(upper, j) && display.Inked(lower, j);
  return n;
}

}  // namespace

int DroppedRow(const TSMSDisplay& display) {
  if (display.Row(28).find('#') == std::string_view::npos) return 28;
  const int a = BothInked(display, 8, 10);
  const int b = BothInked(display, 18, 20);
  // Dropping row 9 puts rows 8 and 10 side by side, so a counts the pixels that would then touch.
  // A tie drops row 9.
  return a > b ? 19 : 9;
}

PictureMessage BuildPictureMessage(const TSMSDisplay& display) {
  PictureMessage m{};
  uint8_t* b = m.bytes.data();
  b[0] = 'B';
  b[1] = 'M';
  Put32(b + 2, kPictureFileSize);
  Put32(b + 10, kPixelOffset);
  Put32(b + 14, 40);
  Put32(b + 18, kPictureWidth);
  Put32(b + 22, kPictureHeight);
  Put16(b + 26, 1);
  Put16(b + 28, 1);
  Put32(b + 34, kRowBytes * kPictureHeight);
  // Palette: entry 0 black, entry 1 white.
  b[58] = b[59] = b[60] = 0xFF;

  const int dropped = DroppedRow(display);
  std::array<int, kPictureHeight> rows{};
  for (int r = 0, n = 0; r <= 28; ++r) {
    if (r != dropped) rows[n++] = r;
  }
  // Bottom row first.
  uint8_t* out = b + kPixelOffset;
  for (int i = kPictureHeight - 1; i >= 0; --i, out += kRowBytes) {
    for (int j = 0; j < kPictureWidth; ++j) {
      if (display.Inked(rows[i], j)) {
        m.ink = true;
      } else {
        // Blank cells set the bit for palette entry 1, which is white, and inked cells keep 0,
        // which is black. For example, column 10 is bit 0x20 of byte 1.
        out[j / 8] |= static_cast<uint8_t>(0x80 >> (j % 8));
      }
    }
  }
  return m;
}

Result<bool> WritePictureMessage(const std::filesystem::path& path, const TSMSDisplay& display) {
  const PictureMessage m = BuildPictureMessage(display);
  const auto written = WriteFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(m.bytes.data()), m.bytes.size()));
  if (!written) return written.error();
  return m.ink;
}

}  // namespace tavel::sms
