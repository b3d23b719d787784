/*
 * Picks the answerable questions out of a document and steps a QuizRun through them. Choose takes
 * at most one answer for the current question and scores it, Advance moves on only after that, and
 * Restart clears the progress but keeps the questions. ScoreText reports the result with a rounded
 * percentage.
 */
#include "quiz/core/quiz_run.h"

#include <algorithm>

namespace tavel::quiz {

std::vector<RunQuestion> RunnableQuestions(const QuizDocument& document) {
  std::vector<RunQuestion> out;
  // Document questions are numbered from 1, so slot 0 is never read.
  for (int i = 1; i <= document.question_count(); ++i) {
    QuestionFields fields = Parse(document.questions[static_cast<size_t>(i)]);
    const bool answerable = std::any_of(fields.answers.begin(), fields.answers.end(),
                                        [](const Answer& a) { return !a.text.empty(); });
    // The document number travels with the fields, so wrong() still names the right questions
    // after unanswerable ones were dropped.
    if (answerable) out.push_back({i, std::move(fields)});
  }
  return out;
}

QuizRun::QuizRun(std::vector<RunQuestion> questions) : questions_(std::move(questions)) {}

Status QuizRun::Choose(int index) {
  if (finished()) return Error{"The quiz is over"};
  // A second choice for the same question would score it twice.
  if (chosen_ >= 0) return Error{"An answer was chosen already"};
  if (index < 0 || index >= kAnswerCount) return Error{"No such answer"};
  const Answer& answer = question().fields.answers[static_cast<size_t>(index)];
  // Checked after the range test, so the index into the answer array is always valid.
  if (answer.text.empty()) return Error{"No such answer"};
  chosen_ = index;
  if (answer.correct) {
    ++score_;
  } else {
    wrong_.push_back(question().number);
  }
  return Ok();
}

bool QuizRun::ChosenCorrect() const {
  return chosen_ >= 0 && question().fields.answers[static_cast<size_t>(chosen_)].correct;
}

Status QuizRun::Advance() {
  if (finished()) return Error{"The quiz is over"};
  if (chosen_ < 0) return Error{"Choose an answer first"};
  ++current_;
  // Resetting chosen_ lets Choose accept an answer for the next question.
  chosen_ = -1;
  return Ok();
}

void QuizRun::Restart() {
  current_ = 0;
  chosen_ = -1;
  score_ = 0;
  wrong_.clear();
}

std::string ScoreText(int score, int count) {
  // Adding count / 2 before the integer division rounds half up: 2 of 3 gives (200 + 1) / 3 = 67.
  // A zero count gives 0% instead of dividing by zero.
  const int percent = count > 0 ? (score * 100 + count / 2) / count : 0;
  return "Your score is " + std::to_string(score) + " / " + std::to_string(count) + " (" +
         std::to_string(percent) + "%)";
}

}  // namespace tavel::quiz
