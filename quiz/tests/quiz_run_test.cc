// The runner's scoring: which questions take part, one choice per question, score and the
// list of questions answered wrongly, and a fresh start.
#include <gtest/gtest.h>

#include "quiz/core/quiz_run.h"

namespace tavel::quiz {
namespace {

std::string Question(std::string text, std::vector<std::pair<std::string, bool>> answers) {
  QuestionFields fields;
  fields.question = std::move(text);
  for (size_t i = 0; i < answers.size(); ++i) {
    fields.answers[i].text = answers[i].first;
    fields.answers[i].feedback = "feedback " + answers[i].first;
    fields.answers[i].correct = answers[i].second;
  }
  return Record(fields);
}

QuizDocument ThreeQuestions() {
  QuizDocument document;
  document.questions.push_back(Question("one", {{"a", true}, {"b", false}}));
  document.questions.push_back(Question("no answers", {}));
  document.questions.push_back(Question("two", {{"", false}, {"c", false}, {"d", true}}));
  document.questions.push_back(Question("three", {{"e", true}, {"f", true}}));
  return document;
}

TEST(QuizRunTest, QuestionsWithoutAnswersAreLeftOutAndKeepTheirNumbers) {
  const auto questions = RunnableQuestions(ThreeQuestions());
  ASSERT_EQ(questions.size(), 3u);
  EXPECT_EQ(questions[0].number, 1);
  EXPECT_EQ(questions[1].number, 3);
  EXPECT_EQ(questions[2].number, 4);
}

TEST(QuizRunTest, ScoresEachQuestionByItsOneChoice) {
  struct Case {
    const char* name;
    std::array<int, 3> choices;
    int score;
    std::vector<int> wrong;
  };
  const Case cases[] = {
      {"all right", {0, 2, 1}, 3, {}},
      {"all wrong that can be", {1, 1, 0}, 1, {1, 3}},  // question 4 has no wrong answer
      {"middle wrong", {0, 1, 0}, 2, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuizRun run(RunnableQuestions(ThreeQuestions()));
    for (int choice : c.choices) {
      ASSERT_TRUE(run.Choose(choice));
      ASSERT_TRUE(run.Advance());
    }
    EXPECT_TRUE(run.finished());
    EXPECT_EQ(run.score(), c.score);
    EXPECT_EQ(run.wrong(), c.wrong);
  }
}

TEST(QuizRunTest, RefusesWhatWouldCorruptTheScore) {
  QuizRun run(RunnableQuestions(ThreeQuestions()));
  EXPECT_FALSE(run.Advance()) << "moving on before choosing";
  EXPECT_FALSE(run.Choose(2)) << "an empty answer";
  EXPECT_FALSE(run.Choose(5));
  EXPECT_FALSE(run.Choose(-1));
  ASSERT_TRUE(run.Choose(1));
  EXPECT_FALSE(run.ChosenCorrect());
  EXPECT_FALSE(run.Choose(0)) << "a second choice after a wrong one";
  EXPECT_EQ(run.score(), 0);
  EXPECT_EQ(run.wrong(), std::vector<int>{1});
  ASSERT_TRUE(run.Advance());
  ASSERT_TRUE(run.Choose(2));
  ASSERT_TRUE(run.Advance());
  ASSERT_TRUE(run.Choose(0));
  ASSERT_TRUE(run.Advance());
  EXPECT_FALSE(run.Choose(0)) << "after the end";
  EXPECT_FALSE(run.Advance());

  run.Restart();
  EXPECT_EQ(run.current(), 0);
  EXPECT_EQ(run.score(), 0);
  EXPECT_TRUE(run.wrong().empty());
  EXPECT_TRUE(run.Choose(0));
  EXPECT_TRUE(run.ChosenCorrect());
}

TEST(QuizRunTest, ScoreTextRoundsThePercentage) {
  EXPECT_EQ(ScoreText(2, 3), "Your score is 2 / 3 (67%)");
  EXPECT_EQ(ScoreText(0, 0), "Your score is 0 / 0 (0%)");
}

}  // namespace
}  // namespace tavel::quiz
