/*
 * Tests how passage text turns into its file form and back, with every line in the file ending in
 * CRLF. Also tests saving and loading passage files, and the message given when a file cannot be
 * opened.
 */
#include "quiz/core/passage_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tavel::quiz {
namespace {

TEST(PassageFileTest, LinesRoundTripThroughATextFile) {
  // Every line, the last one included, gets a CRLF, so a trailing break adds an empty line: "x\n"
  // becomes "x\r\n\r\n". Existing CRLFs are not doubled.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"one line", "one line\r\n"},
      {"a\n\nb", "a\r\n\r\nb\r\n"},
      {"ends with a break\n", "ends with a break\r\n\r\n"},
      {"windows\r\nbreaks", "windows\r\nbreaks\r\n"},
  };
  for (const auto& [text, file] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(PassageFileText(text), file);
  }
  // Reading drops the final CRLF and turns the remaining ones into "\n". Files with bare "\n" pass
  // through unchanged.
  EXPECT_EQ(PassageFromFileText("a\r\n\r\nb\r\n"), "a\n\nb");
  EXPECT_EQ(PassageFromFileText("unix\nfile"), "unix\nfile");
  EXPECT_EQ(PassageFromFileText(PassageFileText("x\n")), "x\n");
}

TEST(PassageFileTest, SavesAndLoadsAndReportsFailures) {
  auto folder = std::filesystem::path(testing::TempDir()) / "quiz_passage";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(SavePassageFile(folder / "p.txt", "line 1\nline 2").ok());
  Result<std::string> loaded = LoadPassageFile(folder / "p.txt");
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(*loaded, "line 1\nline 2");

  const auto missing = folder / "missing.txt";
  // Load and save report a failure with the same "Error opening file" message and the full path.
  ASSERT_FALSE(LoadPassageFile(missing).ok());
  EXPECT_EQ(LoadPassageFile(missing).error().message, "Error opening file " + missing.string());
  const auto bad = folder / "no folder" / "p.txt";
  ASSERT_FALSE(SavePassageFile(bad, "x").ok());
  EXPECT_EQ(SavePassageFile(bad, "x").error().message, "Error opening file " + bad.string());
}

}  // namespace
}  // namespace tavel::quiz
