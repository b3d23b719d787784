// The quiz runner's window: answers chosen with the keyboard's buttons, the verdict and the
// feedback, the score and the wrongly answered questions at the end, and "Try again".
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "quiz/ui/quizrun_form.h"
#include "ui/testing/window_test.h"
#include "ui/text8.h"

namespace tavel::quiz {
namespace {

using ui::testing::Find;

class QuizRunFormTest : public ui::testing::WindowTest {};

QuizDocument TwoQuestions() {
  QuizDocument document;
  document.properties.title = "\xBE\xC1\xA2\xFA";
  QuestionFields first;
  first.question = "first";
  first.answers[0] = {"right", "well done", true};
  first.answers[1] = {"wrong", "\xA8\xB8 is not it", false};
  QuestionFields second = first;
  second.question = "second";
  document.questions = {"reserved", Record(first), Record(QuestionFields{}), Record(second)};
  return document;
}

TEST_F(QuizRunFormTest, ShowsFeedbackAndScoresTheRun) {
  TQuizRunForm form(TwoQuestions());
  auto label = [&](const char* name) { return Find<QLabel>(&form, name)->text(); };
  EXPECT_EQ(label("lblTitle"), ui::EightBitToQString("\xBE\xC1\xA2\xFA"));
  EXPECT_EQ(label("lblProgress"), "Question 1 of 2");
  EXPECT_FALSE(Find<QPushButton>(&form, "btnAnswer3")->isVisibleTo(&form)) << "empty answers are hidden";
  EXPECT_FALSE(Find<QPushButton>(&form, "btnNext")->isEnabled());

  Find<QPushButton>(&form, "btnAnswer2")->click();
  EXPECT_EQ(label("lblVerdict"), "Sorry, that is not right.");
  EXPECT_EQ(label("lblFeedback"), ui::EightBitToQString("\xA8\xB8 is not it"));
  Find<QPushButton>(&form, "btnAnswer1")->click();  // no second chance
  EXPECT_EQ(form.run().score(), 0);
  Find<QPushButton>(&form, "btnNext")->click();

  EXPECT_EQ(label("lblProgress"), "Question 2 of 2");
  Find<QPushButton>(&form, "btnAnswer1")->click();
  EXPECT_EQ(label("lblVerdict"), "Correct!");
  EXPECT_EQ(label("lblFeedback"), "well done");
  Find<QPushButton>(&form, "btnNext")->click();

  EXPECT_EQ(label("lblScore"), "Your score is 1 / 2 (50%)");
  auto* wrong = Find<QListWidget>(&form, "lbWrong");
  ASSERT_EQ(wrong->count(), 1);
  EXPECT_EQ(wrong->item(0)->text(), "1. first");

  Find<QPushButton>(&form, "btnTryAgain")->click();
  EXPECT_EQ(label("lblProgress"), "Question 1 of 2");
  Find<QPushButton>(&form, "btnAnswer1")->click();
  Find<QPushButton>(&form, "btnNext")->click();
  Find<QPushButton>(&form, "btnAnswer1")->click();
  Find<QPushButton>(&form, "btnNext")->click();
  EXPECT_EQ(label("lblScore"), "Your score is 2 / 2 (100%)");
  EXPECT_EQ(wrong->count(), 0);
}

TEST_F(QuizRunFormTest, AQuizWithoutQuestionsSaysSo) {
  TQuizRunForm form(QuizDocument{});
  EXPECT_EQ(Find<QLabel>(&form, "lblScore")->text(), "This quiz has no questions.");
  EXPECT_FALSE(Find<QPushButton>(&form, "btnTryAgain")->isVisibleTo(&form));
}

}  // namespace
}  // namespace tavel::quiz
