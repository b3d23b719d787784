/*
 * Tests that turn a display into the 72 x 28 one-bit BMP picture message: the fixed header and
 * blank pixel area, which display row is dropped to fit rows 0..28 into 28 picture rows, that
 * lines past the third are left out, a byte-exact golden file, and a failing write. The helpers
 * read the bitmap's bytes directly.
 */
#include "sms/picture/picture_message.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tavel/files.h"

namespace tavel::sms {
namespace {

// Pixel (x, y) of the picture, y = 0 at the top; true when inked (a 0 bit).
bool PictureInked(const PictureMessage& m, int x, int y) {
  // Pixels start after the 62-byte header and palette; rows are 12 bytes (72 bits padded to a
  // multiple of four) stored bottom-up, so y = 0 is the last stored row. Bit 7 is the leftmost
  // pixel of a byte, so x = 9 reads byte 1 at shift 6.
  const uint8_t* row = m.bytes.data() + 62 + 12 * (kPictureHeight - 1 - y);
  return ((row[x / 8] >> (7 - x % 8)) & 1) == 0;
}

uint32_t Read32(const PictureMessage& m, int at) {
  // Little-endian read; the top byte is widened before the shift so a value of 0x80 or more does
  // not shift into the sign bit of int.
  return m.bytes[at] | m.bytes[at + 1] << 8 | m.bytes[at + 2] << 16 | static_cast<uint32_t>(m.bytes[at + 3]) << 24;
}

void InkColumns(TSMSDisplay& d, int row, std::initializer_list<int> columns) {
  for (const int c : columns) d.Ink(row, c);
}

TEST(PictureMessage, HeaderAndEmptyPictureHasNoInk) {
  const PictureMessage m = BuildPictureMessage(TSMSDisplay{});
  EXPECT_FALSE(m.ink);
  EXPECT_EQ(m.bytes[0], 'B');
  EXPECT_EQ(m.bytes[1], 'M');
  // Per the BMP layout: file size 398 = 62 + 336, pixels at offset 62, a 40-byte info header, 72 x
  // 28 pixels, one plane of one bit, no compression, 336 = 12 x 28 pixel bytes, then palette entry
  // 0 black and entry 1 white.
  const std::pair<int, uint32_t> fields[] = {{2, 398}, {6, 0}, {10, 62}, {14, 40}, {18, 72}, {22, 28},
                                             {26, 0x00010001}, {30, 0}, {34, 336}, {38, 0}, {42, 0},
                                             {46, 0}, {50, 0}, {54, 0}, {58, 0x00FFFFFF}};
  for (const auto& [at, value] : fields) EXPECT_EQ(Read32(m, at), value) << "offset " << at;
  for (int row = 0; row < kPictureHeight; ++row) {
    // Blank means palette index 1 in all 72 pixels (nine 0xFF bytes), with the three padding bytes
    // zero.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(m.bytes[62 + 12 * row + i], i < 9 ? 0xFF : 0x00);
  }
}

struct DropCase {
  const char* name;
  bool row28;
  int touching9;   // columns where rows 8 and 10 are both inked
  int touching19;  // columns where rows 18 and 20 are both inked
  int dropped;
};

TEST(PictureMessage, DroppedRow) {
  const DropCase cases[] = {
      {"third line clear of its last row", false, 3, 1, 28},
      {"fewer touching pixels around row 19", true, 3, 1, 19},
      {"fewer touching pixels around row 9", true, 1, 3, 9},
      {"a tie drops row 9", true, 2, 2, 9},
      {"nothing touches", true, 0, 0, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSMSDisplay d;
    if (c.row28) d.Ink(28, 70);
    for (int i = 0; i < c.touching9; ++i) InkColumns(d, 8, {i}), InkColumns(d, 10, {i});
    for (int i = 0; i < c.touching19; ++i) InkColumns(d, 18, {i}), InkColumns(d, 20, {i});
    // Ink in only one of the two rows does not count.
    InkColumns(d, 8, {40});
    InkColumns(d, 20, {41});
    EXPECT_EQ(DroppedRow(d), c.dropped);

    // The picture is display rows 0..28 without the dropped one, top to bottom.
    const PictureMessage m = BuildPictureMessage(d);
    EXPECT_TRUE(m.ink);
    for (int y = 0, row = 0; y < kPictureHeight; ++y, ++row) {
      // Picture row y shows display row y, or y + 1 once past the dropped row.
      if (row == c.dropped) ++row;
      for (int x = 0; x < kPictureWidth; ++x) ASSERT_EQ(PictureInked(m, x, y), d.Inked(row, x)) << x << "," << y;
    }
  }
}

TEST(PictureMessage, OnlyTheFirstThreeLinesCount) {
  TSMSDisplay d;
  RenderLine(d, 3, "ABC", Alignment::kLeft);
  EXPECT_FALSE(BuildPictureMessage(d).ink);
}

std::filesystem::path SourceFile(const std::string& relative) {
  const char* root = std::getenv("TAVEL_SOURCE_DIR");
  return std::filesystem::path(root != nullptr ? root : ".") / relative;
}

TEST(PictureMessage, ThreeLineMessageMatchesTheGoldenFile) {
  TSMSDisplay d;
  // வணக்கம் / Hello 123 / நன்று, the last one right-aligned and using its last row.
  RenderLine(d, 0, "\xD7\xAB\x99\x8D\xC5", Alignment::kCenter);
  RenderLine(d, 1, "Hello 123", Alignment::kLeft);
  RenderLine(d, 2, "\xB5\xF2\xEC", Alignment::kRight);
  // Guards the golden file's case: the third line uses its last row, so the dropped row is 9 or 19
  // rather than 28.
  ASSERT_NE(DroppedRow(d), 28);
  // A folder per process keeps parallel runs apart.
  const auto dir = std::filesystem::temp_directory_path() / ("sms_picture_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto written = WritePictureMessage(dir / "t.bmp", d);
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_TRUE(*written);
  const auto bytes = ReadWholeFile(dir / "t.bmp");
  ASSERT_TRUE(bytes);
  const auto golden = ReadWholeFile(SourceFile("sms/picture/tests/golden/three_lines.bmp"));
  ASSERT_TRUE(golden) << golden.error().message;
  EXPECT_EQ(bytes->size(), kPictureFileSize);
  EXPECT_TRUE(*bytes == *golden) << "rendering changed; look at it with smsdesk-render before renewing the file";
  std::filesystem::remove_all(dir);
}

TEST(PictureMessage, WriteFailureIsReported) {
  const auto written = WritePictureMessage("/nonexistent-folder/t.bmp", TSMSDisplay{});
  EXPECT_FALSE(written);
}

}  // namespace
}  // namespace tavel::sms
