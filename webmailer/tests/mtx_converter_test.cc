/*
 * Tests MTXConverter against small matrix files written into a temporary folder, plus the table
 * from identifiers to matrix files. Every fixture matrix fills the same three cells, so converting
 * maps a cell in one file to the same cell in another. A failed Convert leaves its output
 * untouched and records reasons in messages().
 */
#include "webmailer/core/mtx_converter.h"

#include <gtest/gtest.h>

#include "matrix/mtx.h"
#include "platform/testing/testing.h"

namespace tavel::webmailer {
namespace {

using testing::TempDir;

// A small matrix: the vowel a, ka and k with pulli.
void WriteMatrix(const TempDir& dir, std::string_view file, std::string_view name, std::string_view a,
                 std::string_view ka, std::string_view k) {
  MTX m;
  m.encodingName = name;
  m.matrix[0][0] = a;
  m.matrix[1][0] = ka;
  m.matrix[1][12] = k;
  m.maxCellLength = 2;
  ASSERT_TRUE(m.Write(dir.path() / file).ok());
}

class MTXConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteMatrix(dir_, "tscii17_tamil.mtx", "TSCII 1.7 Tamil", "\xAB", "\xB8", "\xEC");
    WriteMatrix(dir_, "roman.mtx", "Default Roman", "a", "ka", "k");
    WriteMatrix(dir_, "Unicode_s.mtx", "Unicode_Tamil", "\x85", "\x95", "\x95\xCD");
  }
  TempDir dir_;
};

TEST_F(MTXConverterTest, ConvertsBothWaysAndExpandsUnicode) {
  MTXConverter converter(false, dir_.path().string());
  std::string out = "old";
  // Per MatrixFileFor, 49202 reads tscii17_tamil.mtx and 49200 reads roman.mtx; the pulli cell
  // followed by the a cell comes out as "k" + "a", and "old" is replaced.
  ASSERT_TRUE(converter.Convert("\xB8 \xEC\xAB", 49202, 64, 49200, out));
  EXPECT_EQ(out, "ka ka");
  // Roman "ka" matches the two-byte ka cell rather than k followed by a.
  ASSERT_TRUE(converter.Convert("ka k", 49200, 64, 49202, out));
  EXPECT_EQ(out, "\xB8 \xEC");
  ASSERT_TRUE(converter.Convert("\xB8", 49202, 64, 49206, out));
  // Two bytes come out for a one-byte input, so this target expands rather than copying a cell.
  EXPECT_EQ(out, std::string("\x95\x0B", 2));
  EXPECT_TRUE(converter.messages().empty());
  EXPECT_EQ(RomaniseSubject("\xB8\xB8", dir_.path().string()), "kaka");
}

TEST_F(MTXConverterTest, FailuresLeaveTheOutputAndSayWhy) {
  TempDir empty;
  MTXConverter missing(false, empty.path().string());
  std::string out = "untouched";
  EXPECT_FALSE(missing.Convert("ka", 49200, 64, 49202, out));
  EXPECT_EQ(out, "untouched");
  // Both files are tried, and each missing one adds its own message with the full path.
  EXPECT_EQ(missing.messages(),
            (std::vector<std::string>{"Cannot Open Source MTX : " + (empty.path() / "roman.mtx").string(),
                                      "Cannot Open Target MTX : " +
                                          (empty.path() / "tscii17_tamil.mtx").string()}));

  MTXConverter converter(false, dir_.path().string());
  EXPECT_FALSE(converter.Convert("ka", 49999, 64, 49202, out));
  // An unknown identifier has no file name, so the source message ends with an empty path.
  EXPECT_EQ(converter.messages(),
            (std::vector<std::string>{"MTX : Unknown encoding", "Cannot Open Source MTX : "}));
  EXPECT_EQ(out, "untouched");

  // Twice the length is not always enough room for romanised text: nothing is cut.
  EXPECT_FALSE(converter.Convert("\xB8\xB8\xB8", 49202, 6, 49200, out));
  EXPECT_EQ(out, "untouched");
  // Six output bytes need a limit of seven; with six the call fails rather than truncating.
  EXPECT_TRUE(converter.Convert("\xB8\xB8\xB8", 49202, 7, 49200, out));
  EXPECT_EQ(out, "kakaka");
  EXPECT_EQ(RomaniseSubject("\xB8", empty.path().string()), std::nullopt);
}

TEST(MatrixFileTest, IdentifiersAndTargets) {
  EXPECT_EQ(MatrixFileFor(49200), "roman.mtx");
  EXPECT_EQ(MatrixFileFor(49303), "roman.mtx");
  EXPECT_EQ(MatrixFileFor(49202), "tscii17_tamil.mtx");
  EXPECT_EQ(MatrixFileFor(49306), "Lippi_Tamil.mtx");
  EXPECT_EQ(MatrixFileFor(49217), "kanian.mtx");
  EXPECT_EQ(MatrixFileFor(49305), std::nullopt);
  EXPECT_EQ(MatrixFileFor(49207), std::nullopt);
}

}  // namespace
}  // namespace tavel::webmailer
