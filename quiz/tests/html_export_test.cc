// The web page export: TSCII texts arrive as Unicode Tamil, and no quiz text can break out
// of the page's data into markup or script.
#include <gtest/gtest.h>

#include <filesystem>

#include "quiz/core/html_export.h"
#include "tavel/files.h"

namespace tavel::quiz {
namespace {

TamilToUnicode Converter() {
  auto converter = TamilToUnicode::Load(QUIZ_MATRIX_DIR);
  EXPECT_TRUE(converter) << converter.error().message;
  return std::move(*converter);
}

TEST(HtmlExportTest, ConvertsTsciiToUnicodeTamil) {
  TamilToUnicode toUnicode = Converter();
  struct Case {
    std::string tscii;
    std::string utf8;
  };
  const Case cases[] = {
      {"\xBE\xC1\xA2\xFA", "தமிழ்"},          // consonant, vowel sign, pulli letter
      {"\xA8\xB8", "கை"},                      // the sign written before its consonant
      {"Quiz 1: \xB8", "Quiz 1: க"},            // ASCII stays
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(toUnicode.Convert(c.tscii), c.utf8);
}

TEST(HtmlExportTest, PageHoldsTheQuizAndNoTextBecomesMarkup) {
  TamilToUnicode toUnicode = Converter();
  QuizDocument document;
  document.properties.title = "<b>\xBE\xC1\xA2\xFA</b>";
  document.properties.introduction = "hidden intro";
  document.passage.text = "line one\nline two";
  QuestionFields q;
  q.question = "</script><script>alert(1)</script>";
  q.answers[0] = {"\xA8\xB8", "\"quoted\" & \\", true};
  document.questions.push_back(Record(q));

  const std::string page = QuizHtml(document, toUnicode);
  EXPECT_NE(page.find("<title>&lt;b&gt;தமிழ்&lt;/b&gt;</title>"), std::string::npos);
  // The one "</script" sequences are the page's own two script ends.
  size_t ends = 0;
  for (size_t at = page.find("</script"); at != std::string::npos; at = page.find("</script", at + 1)) ++ends;
  EXPECT_EQ(ends, 2u);
  EXPECT_NE(page.find(R"("text":"\u003c/script\u003e\u003cscript\u003ealert(1)\u003c/script\u003e")"),
            std::string::npos);
  EXPECT_NE(page.find(R"("text":"கை","feedback":"\"quoted\" \u0026 \\","correct":true)"), std::string::npos);
  EXPECT_NE(page.find(R"("passage":"line one\nline two")"), std::string::npos);
  EXPECT_EQ(page.find("hidden intro"), std::string::npos) << "intro not to be shown";
}

TEST(HtmlExportTest, MissingMatricesAndUnwritableTargetsAreErrors) {
  EXPECT_FALSE(TamilToUnicode::Load("/nonexistent-folder"));
  TamilToUnicode toUnicode = Converter();
  const auto bad = std::filesystem::path("/nonexistent-folder/quiz.html");
  Status written = ExportHtml(QuizDocument{}, toUnicode, bad);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "Error opening file " + bad.string());
}

}  // namespace
}  // namespace tavel::quiz
