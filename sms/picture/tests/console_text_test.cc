/*
 * Tests the romanise request text and file, the parsing of the "-p" argument, and the UTF-8 to
 * Tavel conversion, each as a table of inputs and expected results.
 */
#include "sms/picture/console_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "sms/picture/tavel_text.h"
#include "tavel/files.h"

namespace tavel::sms {
namespace {

// Empty lines anywhere are skipped, and the last line keeps its trailing blank.
TEST(Romanise, NonEmptyLinesEachFollowedByOneBlank) {
  const std::pair<TamilLines, std::string> cases[] = {
      {{"A", "B", "", ""}, "A B "},
      {{"", "\x8D\x91", "", "x y"}, "\x8D\x91 x y "},
      {{"", "", "", "Z"}, "Z "},
  };
  for (const auto& [lines, want] : cases) {
    const auto text = RomaniseRequestText(lines);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, want);
  }
  const auto none = RomaniseRequestText({"", "", "", ""});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message, kNothingToRomanise);
}

TEST(Romanise, RequestFileReplacesAnOldOne) {
  // The process id in the name stops runs in parallel processes from sharing a folder.
  const auto dir = std::filesystem::temp_directory_path() / ("sms_romanise_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // A longer first request shows that the second one replaces the file, because leftover bytes
  // would otherwise follow "A B ".
  ASSERT_TRUE(WriteRomaniseRequest(dir, {"a much longer old line", "", "", ""}));
  ASSERT_TRUE(WriteRomaniseRequest(dir, {"A", "B", "", ""}));
  const auto content = ReadWholeFile(dir / "mailer_s");
  ASSERT_TRUE(content);
  EXPECT_EQ(*content, "A B ");
  // Four empty lines fail before anything is written.
  EXPECT_FALSE(WriteRomaniseRequest(dir, {"", "", "", ""}));
  std::filesystem::remove_all(dir);
}

TEST(PictureArgument, OnlyDashLowerPStartsPictureMode) {
  struct Case {
    std::string_view arg;
    bool mode;
    std::string path;
  };
  // Everything after the first two characters is the path, even when it is empty. "-P" or a
  // missing dash leaves both fields at their defaults.
  const Case cases[] = {
      {"-p/tmp/picture.bmp", true, "/tmp/picture.bmp"},
      {"-pxyz", true, "xyz"},
      {"-p", true, ""},
      {"-P/tmp/p.bmp", false, ""},
      {"/p/tmp", false, ""},
      {"p", false, ""},
      {"-", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    const auto parsed = ParsePictureArgument(c.arg);
    EXPECT_EQ(parsed.pictureMode, c.mode) << c.arg;
    EXPECT_EQ(parsed.picturePath, c.path) << c.arg;
  }
}

TEST(TavelText, UnicodeTamilBecomesTavelBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"கா", "\x8D\x91"},
      {"கொ", "\x97\x8D\x91"},       // prefix sign first, in visual order
      {"கௌ", "\x97\x8D\xE3"},
      {"தூ", "\xB3\x96"},
      {"ஸ்ரீ", "\xFD"},
      {"வணக்கம்", "\xD7\xAB\x99\x8D\xC5"},
      {"Hi 1", "Hi 1"},
      {"é", "?"},
      {"\xFF", "?"},  // not UTF-8
  };
  // Streaming utf8 into the message names the case that fails.
  for (const auto& [utf8, tavel] : cases) EXPECT_EQ(TavelFromUtf8(utf8), tavel) << utf8;
}

}  // namespace
}  // namespace tavel::sms
