// A quiz as the runner takes it: one question at a time, one choice per question, and at
// the end the score and the questions answered wrongly.
#pragma once

#include <string>
#include <vector>

#include "quiz/core/quiz_document.h"
#include "tavel/result.h"

namespace tavel::quiz {

struct RunQuestion {
  int number = 0;  // the question's number in the document, 1 ... n
  QuestionFields fields;
};

// The questions that can be answered: those with at least one answer text. A question
// without answers would stop the run, so it is left out.
std::vector<RunQuestion> RunnableQuestions(const QuizDocument& document);

class QuizRun {
 public:
  explicit QuizRun(std::vector<RunQuestion> questions);

  int count() const { return static_cast<int>(questions_.size()); }
  // 0-based; equals count() once the last question is done.
  int current() const { return current_; }
  bool finished() const { return current_ >= count(); }
  const RunQuestion& question() const { return questions_[static_cast<size_t>(current_)]; }
  const std::vector<RunQuestion>& questions() const { return questions_; }
  // The answer chosen for the current question, -1 while none.
  int chosen() const { return chosen_; }

  // Chooses answer `index` (0 ... 4) of the current question. Refused when the run is
  // over, a choice was made already or that answer is empty.
  Status Choose(int index);
  bool ChosenCorrect() const;
  // To the next question; only after a choice.
  Status Advance();
  // Questions answered right.
  int score() const { return score_; }
  // Numbers (in the document) of the questions answered wrongly, in order.
  const std::vector<int>& wrong() const { return wrong_; }
  void Restart();

 private:
  std::vector<RunQuestion> questions_;
  int current_ = 0;
  int chosen_ = -1;
  int score_ = 0;
  std::vector<int> wrong_;
};

// "Your score is 3 / 4 (75%)".
std::string ScoreText(int score, int count);

}  // namespace tavel::quiz
