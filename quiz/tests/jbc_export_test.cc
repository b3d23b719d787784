/*
 * Tests the JBC export against a stored golden file and checks its parts. Markup characters in
 * quiz texts are escaped, line breaks become CRLF, TSCII bytes pass unchanged and each question
 * carries five answer blocks. The form-mail and email fields come from the options, and the
 * suggested path swaps or adds the extension. ExportJbc is also run against a real file and
 * against a folder that does not exist.
 */
#include "quiz/core/jbc_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tavel/files.h"

namespace tavel::quiz {
namespace {

std::filesystem::path TestData(const std::string& name) {
  return std::filesystem::path(QUIZ_TEST_DATA_DIR) / name;
}

// Two questions: one with two answers, one whose texts carry markup characters, a line
// break and TSCII bytes.
QuizDocument SmallQuiz() {
  QuizDocument document;
  document.properties.title = "Small quiz";
  document.passage = {"Not exported", "Passage text"};
  QuestionFields first;
  first.question = "Capital of Tamil Nadu?";
  first.answers[0] = {"Chennai", "Right.", true};
  first.answers[1] = {"Madurai", "No, try again.", false};
  QuestionFields second;
  second.question = "Is 1 < 2 & 3 > 2?";
  second.answers[0] = {"\xAB\xA8", "First line\nsecond line", true};
  // Slot 0 is not a question, because questions are numbered from 1, so only the two records after
  // it are exported.
  document.questions = {"reserved", Record(first), Record(second)};
  return document;
}

TEST(JbcExportTest, MatchesTheGoldenFile) {
  Result<std::string> golden = ReadWholeFile(TestData("small_quiz.jbc"));
  // Stops before the dereference below when the golden file cannot be read.
  ASSERT_TRUE(golden.ok()) << golden.error().message;
  EXPECT_EQ(JbcText(SmallQuiz()), *golden);
}

TEST(JbcExportTest, DocumentTextsAreEscapedSoTheFileStaysWellFormed) {
  const std::string text = JbcText(SmallQuiz());
  EXPECT_NE(text.find("<question>Is 1 &lt; 2 &amp; 3 &gt; 2?</question>"), std::string::npos);
  // No raw "<" from the question may remain anywhere in the file.
  EXPECT_EQ(text.find("1 < 2"), std::string::npos);
  // The stored "\n" inside the feedback is written as "\r\n".
  EXPECT_NE(text.find("<feedback>First line\r\nsecond line</feedback>"), std::string::npos);
  // Tamil bytes pass through as they are stored.
  EXPECT_NE(text.find("<text>\xAB\xA8</text>"), std::string::npos);
}

TEST(JbcExportTest, EveryQuestionHasFiveAnswerBlocks) {
  QuizDocument one;
  QuestionFields fields;
  fields.question = "q";
  fields.answers[0] = {"a", "", true};
  fields.answers[1] = {"b", "", false};
  one.questions.push_back(Record(fields));
  const std::string text = JbcText(one);
  // The three unused answer slots still get a block each, with an empty text, correct set to 0 and
  // an empty feedback, placed directly before the record's closing tag.
  const std::string empty_answer =
      "<answer>\r\n<text></text>\r\n<correct>0</correct>\r\n<feedback></feedback>\r\n</answer>\r\n";
  size_t count = 0;
  // The search restarts one byte after each match, so no block is counted twice.
  for (size_t at = text.find("<answer>"); at != std::string::npos; at = text.find("<answer>", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 5u);
  EXPECT_NE(text.find(empty_answer + empty_answer + empty_answer + "</question-record>"),
            std::string::npos);
}

TEST(JbcExportTest, PlaceholderAddressesComeFromTheOptions) {
  // Without options the default placeholder addresses are written.
  const std::string defaults = JbcText(QuizDocument{});
  EXPECT_NE(defaults.find("\r\n<formmail-url>http://www.example.com/cgi-bin/formmail.pl</formmail-url>\r\n"
                          "<email>quiz@example.com</email>\r\n<name-please>"),
            std::string::npos);
  const std::string chosen =
      JbcText(QuizDocument{}, {.formmail_url = "https://school.example/mail?a=1&b=2",
                               .email = "teacher@school.example"});
  // The URL from the options is escaped like the document texts, so its "&" becomes "&amp;".
  EXPECT_NE(chosen.find("<formmail-url>https://school.example/mail?a=1&amp;b=2</formmail-url>"),
            std::string::npos);
  EXPECT_NE(chosen.find("<email>teacher@school.example</email>"), std::string::npos);
}

TEST(JbcExportTest, SuggestedPathAndWriting) {
  // An existing extension is replaced. A name without one gets ".jbc" appended, including a name
  // with a space.
  EXPECT_EQ(SuggestedJbcPath("/home/u/quiz.qtd"), "/home/u/quiz.jbc");
  EXPECT_EQ(SuggestedJbcPath("Untitled.qtd"), "Untitled.jbc");
  EXPECT_EQ(SuggestedJbcPath("/home/u/no extension"), "/home/u/no extension.jbc");

  auto folder = std::filesystem::path(testing::TempDir()) / "quiz_jbc";
  // The folder is emptied first, so a file left by an earlier run cannot pass the read-back.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(ExportJbc(SmallQuiz(), folder / "out.jbc").ok());
  EXPECT_EQ(*ReadWholeFile(folder / "out.jbc"), JbcText(SmallQuiz()));

  // The "missing" folder is never created, so opening fails and the message names the full path.
  const auto bad = folder / "missing" / "out.jbc";
  Status status = ExportJbc(SmallQuiz(), bad);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message, "Error opening file " + bad.string());
}

}  // namespace
}  // namespace tavel::quiz
