// The picture message file: the first three text lines of the display as a 72 x 28
// one-bit Windows bitmap of exactly 398 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

#include "sms/picture/display.h"
#include "tavel/result.h"

namespace tavel::sms {

inline constexpr int kPictureWidth = 72;
inline constexpr int kPictureHeight = 28;
inline constexpr size_t kPictureFileSize = 398;

struct PictureMessage {
  std::array<uint8_t, kPictureFileSize> bytes;
  bool ink;  // at least one pixel of the 28 rows is inked
};

// The display row left out of the picture: 28, unless the third line uses its last glyph
// row; then the separator (9 or 19) whose removal makes the fewest touching pixels.
int DroppedRow(const TSMSDisplay& display);

PictureMessage BuildPictureMessage(const TSMSDisplay& display);

// Writes the file anew at `path`; the value is the ink flag.
Result<bool> WritePictureMessage(const std::filesystem::path& path, const TSMSDisplay& display);

}  // namespace tavel::sms
