/*
 * Checks WrapSelection, which turns line breaks into blanks and breaks again at the first blank
 * once sixty characters have passed. It also checks InsertTextFileName and InsertTextFile, which
 * take a file name from a numbered menu line. The menu-name cases read a menu string directly. The
 * file cases write tavel_insert.mnu into a scratch folder and expect paths inside that folder.
 */
#include "panel/converter/selection.h"

#include <gtest/gtest.h>

#include "panel/converter/testing/converter_testing.h"

namespace tavel {
namespace {

using namespace testing_util;

TEST(WrapSelection, JoinsLinesAndBreaksAfterSixtyCharacters) {
  const std::string sixty(60, 'a');
  struct Case {
    const char* what;
    std::string in, out;
  };
  // A hyphen at a line end joins the two halves with nothing between. A blank line is a paragraph
  // break that is kept, keeps the hyphen before it and restarts the count. A blank after exactly
  // 60 characters breaks and one after 59 does not. A line break where a wrap would fall stays as
  // it was.
  const Case cases[] = {
      {"line break becomes a blank", "one\r\ntwo", "one two"},
      {"LF too", "one\ntwo", "one two"},
      {"hyphenated word joined", "exam-\r\nple", "example"},
      {"blank line kept with what follows", "end.\r\n\r\n\tNext", "end.\r\n\r\n\tNext"},
      {"hyphen before a blank line stays", "a-\n\nb", "a-\n\nb"},
      {"blank after 60 characters breaks", sixty + " b c", sixty + "\nb c"},
      {"blank after 59 characters does not", sixty.substr(1) + " b", sixty.substr(1) + " b"},
      {"joining blank may break too", sixty + "\r\nb", sixty + "\r\nb"},
      {"paragraph restarts the count", sixty + "\n\n" + sixty.substr(1) + " x", sixty + "\n\n" + sixty.substr(1) + " x"},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapSelection(c.in), c.out) << c.what;
}

TEST(WrapSelection, LongLineBreaksAtTheFirstBlankAfterSixty) {
  // 200 characters: words of seven letters and a blank.
  const std::string line = Repeat("abcdefg ", 25);
  // Seven words with their blanks make 56 characters and the eighth word reaches 63, so the blank
  // after it is the first past sixty and becomes a line feed. The 25 words give three lines of
  // eight and one word left over.
  const std::string wrapped = WrapSelection(line);
  EXPECT_EQ(wrapped, Repeat(Repeat("abcdefg ", 7) + "abcdefg\n", 3) + "abcdefg ");
  // Counting characters, not bytes, for UTF-8 text: 59 Tamil letters and a blank stay.
  const std::string tamil = Repeat("\xE0\xAE\x95", 59) + " x";
  // The second argument chooses counting by UTF-8 character. The 59 three-byte letters then stay
  // under sixty, but counted as 177 bytes they pass it and the text changes.
  EXPECT_EQ(WrapSelection(tamil, true), tamil);
  EXPECT_NE(WrapSelection(tamil, false), tamil);
}

TEST(InsertText, ReadsTheNamedLineOfTheMenu) {
  const std::string menu = "first.txt First item\r\nsecond.txt\r\n\r\nfourth.txt  Fourth\n";
  struct Case {
    int line;
    std::optional<std::string> name;
  };
  // Lines count from one and a name ends at the first blank. A blank line, a line past the end and
  // line zero all give nothing.
  const Case cases[] = {{1, "first.txt"}, {2, "second.txt"}, {3, std::nullopt},
                        {4, "fourth.txt"}, {5, std::nullopt}, {0, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(InsertTextFileName(menu, c.line), c.name) << c.line;

  ScratchDir user;
  WriteBytes(user / "tavel_insert.mnu", "a.txt A\nb.txt B\nc.txt C\n../escape.txt E\n/etc/passwd P\n");
  // Lines naming a parent folder or an absolute path give nothing, as do ids with no line to read;
  // every result is a path inside the given folder.
  EXPECT_EQ(InsertTextFile(user.path(), 49402), user / "c.txt");  // item 3, third line
  EXPECT_EQ(InsertTextFile(user.path(), 49400), user / "a.txt");
  EXPECT_EQ(InsertTextFile(user.path(), 49403), std::nullopt);
  EXPECT_EQ(InsertTextFile(user.path(), 49404), std::nullopt);
  EXPECT_EQ(InsertTextFile(user.path(), 49405), std::nullopt);
  EXPECT_EQ(InsertTextFile(user.path(), 49300), std::nullopt);
  ScratchDir empty;
  EXPECT_EQ(InsertTextFile(empty.path(), 49400), std::nullopt);  // no menu file
}

}  // namespace
}  // namespace tavel
