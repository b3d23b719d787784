// The quiz runner's window: the quiz's title, introduction and passage, then one question
// at a time with its answers; choosing one shows its feedback and whether it is right; at
// the end the score, the questions answered wrongly and "Try again". QuizRun keeps the
// score; here it is shown.
#pragma once

#include <QWidget>

#include <array>

#include "quiz/core/quiz_document.h"
#include "quiz/core/quiz_run.h"

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTextBrowser;

namespace tavel::quiz {

class TQuizRunForm : public QWidget {
  Q_OBJECT
 public:
  explicit TQuizRunForm(const QuizDocument& document, QWidget* parent = nullptr);

  const QuizRun& run() const { return run_; }
  void ChooseClick(int index);
  void NextClick();
  void TryAgainClick();

 private:
  void ShowQuestion();
  void ShowResult();

  QuizRun run_;
  QStackedWidget* pages_ = nullptr;
  QLabel* progress_ = nullptr;
  QLabel* question_ = nullptr;
  std::array<QPushButton*, kAnswerCount> answers_{};
  QLabel* verdict_ = nullptr;
  QLabel* feedback_ = nullptr;
  QPushButton* next_ = nullptr;
  QLabel* score_ = nullptr;
  QLabel* wrongLabel_ = nullptr;
  QListWidget* wrong_ = nullptr;
  QPushButton* again_ = nullptr;
};

}  // namespace tavel::quiz
