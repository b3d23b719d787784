/*
 * Builds the quiz runner window from a document and drives a QuizRun through it. The constructor
 * lays out the title, the optional author and introduction, an optional passage pane and a
 * two-page stack, with the question page at index 0 and the result page at index 1. The answer
 * buttons, Next and Try again call ChooseClick, NextClick and TryAgainClick, and each of these
 * asks run_ whether the step is allowed before redrawing through ShowQuestion or ShowResult.
 * Position, choice and score live only in run_; the widgets mirror it, so each Show method
 * rewrites every widget it uses.
 */
#include "quiz/ui/quizrun_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "engine/charset.h"
#include "ui/text8.h"

namespace tavel::quiz {
namespace {

// Every quiz string in this window is displayed in the font for the TSCII encoding.
constexpr int kTamil = engine::kTscii;

// A wrapping, plain-text, mouse-selectable label; a pointSize of 0 is passed on to FontForEncoding
// unchanged.
QLabel* TamilLabel(const char* name, int pointSize = 0) {
  auto* label = new QLabel;
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  label->setFont(ui::FontForEncoding(kTamil, pointSize));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// Document strings are 8-bit encoded bytes, so they are shown through EightBitToQString and not
// QString::fromStdString.
QString Shown(const std::string& bytes) { return ui::EightBitToQString(bytes); }

}  // namespace

// run_ is built from RunnableQuestions(document) before the body runs, so the final
// run_.finished() check can choose the first page.
TQuizRunForm::TQuizRunForm(const QuizDocument& document, QWidget* parent)
    : QWidget(parent), run_(RunnableQuestions(document)) {
  setObjectName("TQuizRunForm");
  const QuizProperties& p = document.properties;
  // An empty title gives plain "Quiz" rather than " - Quiz".
  setWindowTitle(p.title.empty() ? QString("Quiz") : Shown(p.title) + " - Quiz");

  auto* column = new QVBoxLayout(this);
  // The title size follows the default font: 10 pt gives 10*3/2+2 = 17 pt. A pixel-sized font
  // reports -1, so 16 is used instead.
  const int titleSize = font().pointSize() > 0 ? font().pointSize() * 3 / 2 + 2 : 16;
  auto* title = TamilLabel("lblTitle", titleSize);
  QFont titleFont = title->font();
  titleFont.setBold(true);
  title->setFont(titleFont);
  title->setText(Shown(p.title));
  column->addWidget(title);
  // The author line exists only when there is an author name.
  if (!p.author_name.empty()) {
    auto* author = TamilLabel("lblAuthor");
    author->setText(Shown(p.author_name));
    column->addWidget(author);
  }
  // The introduction needs both the flag and some text.
  if (p.show_introduction && !p.introduction.empty()) {
    auto* intro = TamilLabel("lblIntro");
    intro->setText(Shown(p.introduction));
    column->addWidget(intro);
  }

  // The passage stays beside the questions while they are answered.
  auto* split = new QSplitter(Qt::Horizontal);
  // A stretch of 1 gives the splitter all the height the labels leave over.
  column->addWidget(split, 1);
  // The passage pane is added when either its title or its text is non-empty; otherwise the
  // splitter holds pages_ alone.
  if (!document.passage.text.empty() || !document.passage.title.empty()) {
    auto* passageBox = new QWidget;
    auto* passageColumn = new QVBoxLayout(passageBox);
    passageColumn->setContentsMargins(0, 0, 0, 0);
    auto* passageTitle = TamilLabel("lblPassageTitle");
    QFont bold = passageTitle->font();
    bold.setBold(true);
    passageTitle->setFont(bold);
    passageTitle->setText(Shown(document.passage.title));
    auto* passage = new QTextBrowser;
    passage->setObjectName("memPassage");
    passage->setFont(ui::FontForEncoding(kTamil));
    passage->setPlainText(Shown(document.passage.text));
    passageColumn->addWidget(passageTitle);
    passageColumn->addWidget(passage, 1);
    split->addWidget(passageBox);
  }

  pages_ = new QStackedWidget;
  split->addWidget(pages_);
  // pages_ is the last pane, so count()-1 is 1 with a passage and 0 without. With a passage the
  // panes share width 2:3; with one pane the second call only resets its factor.
  split->setStretchFactor(split->count() - 1, 3);
  split->setStretchFactor(0, 2);

  auto* questionPage = new QWidget;
  auto* q = new QVBoxLayout(questionPage);
  progress_ = new QLabel;
  progress_->setObjectName("lblProgress");
  question_ = TamilLabel("lblQuestion");
  QFont questionFont = question_->font();
  questionFont.setBold(true);
  question_->setFont(questionFont);
  q->addWidget(progress_);
  q->addWidget(question_);
  // kAnswerCount buttons are made once; ShowQuestion later hides the ones whose answer is empty.
  // Each lambda captures its own i.
  for (int i = 0; i < kAnswerCount; ++i) {
    auto* button = new QPushButton;
    button->setObjectName(QString("btnAnswer%1").arg(i + 1));
    button->setFont(ui::FontForEncoding(kTamil));
    // This base style is set again in ShowQuestion, which clears the colours ChooseClick applies.
    button->setStyleSheet("text-align: left; padding: 6px 10px;");
    connect(button, &QPushButton::clicked, this, [this, i] { ChooseClick(i); });
    answers_[i] = button;
    q->addWidget(button);
  }
  verdict_ = new QLabel;
  verdict_->setObjectName("lblVerdict");
  QFont verdictFont = verdict_->font();
  verdictFont.setBold(true);
  verdict_->setFont(verdictFont);
  feedback_ = TamilLabel("lblFeedback");
  q->addWidget(verdict_);
  q->addWidget(feedback_);
  q->addStretch();
  next_ = new QPushButton("&Next question");
  next_->setObjectName("btnNext");
  connect(next_, &QPushButton::clicked, this, &TQuizRunForm::NextClick);
  auto* nextRow = new QHBoxLayout;
  nextRow->addStretch();
  nextRow->addWidget(next_);
  q->addLayout(nextRow);
  // The question page is index 0 of pages_.
  pages_->addWidget(questionPage);

  auto* resultPage = new QWidget;
  auto* r = new QVBoxLayout(resultPage);
  score_ = new QLabel;
  score_->setObjectName("lblScore");
  QFont scoreFont = score_->font();
  scoreFont.setBold(true);
  // The score font is 4 points above the default, or 14 when the font is sized in pixels.
  scoreFont.setPointSize(scoreFont.pointSize() > 0 ? scoreFont.pointSize() + 4 : 14);
  score_->setFont(scoreFont);
  wrongLabel_ = new QLabel("Questions answered &wrongly:");
  wrong_ = new QListWidget;
  wrong_->setObjectName("lbWrong");
  wrong_->setFont(ui::FontForEncoding(kTamil));
  wrong_->setWordWrap(true);
  // The buddy makes the &w mnemonic move focus to the list.
  wrongLabel_->setBuddy(wrong_);
  again_ = new QPushButton("&Try again");
  again_->setObjectName("btnTryAgain");
  connect(again_, &QPushButton::clicked, this, &TQuizRunForm::TryAgainClick);
  auto* againRow = new QHBoxLayout;
  againRow->addStretch();
  againRow->addWidget(again_);
  r->addWidget(score_);
  r->addWidget(wrongLabel_);
  r->addWidget(wrong_, 1);
  r->addLayout(againRow);
  // The result page is index 1, the page ShowResult selects.
  pages_->addWidget(resultPage);

  resize(900, 600);
  // A run with nothing to ask opens directly on the result page.
  if (run_.finished()) {
    ShowResult();
  } else {
    ShowQuestion();
  }
}

void TQuizRunForm::ShowQuestion() {
  // This is reached only while the run is not finished, so run_.question() refers to the current
  // question.
  const QuestionFields& fields = run_.question().fields;
  pages_->setCurrentIndex(0);
  // Progress is 1-based: current() 0 of 3 questions shows "Question 1 of 3".
  progress_->setText(QString("Question %1 of %2").arg(run_.current() + 1).arg(run_.count()));
  question_->setText(Shown(fields.question));
  QPushButton* first = nullptr;
  for (int i = 0; i < kAnswerCount; ++i) {
    const Answer& answer = fields.answers[static_cast<size_t>(i)];
    QPushButton* button = answers_[i];
    // The number is the key that chooses the answer; the text keeps its own '&'.
    button->setText(QString("&%1   ").arg(i + 1) + Shown(answer.text).replace('&', "&&"));
    // Empty answers are hidden, and every button is enabled again, undoing the state ChooseClick
    // left.
    button->setVisible(!answer.text.empty());
    button->setEnabled(true);
    button->setStyleSheet("text-align: left; padding: 6px 10px;");
    // Focus goes to the first visible answer; when every answer text is empty, no button gets it.
    if (first == nullptr && !answer.text.empty()) first = button;
  }
  verdict_->clear();
  feedback_->clear();
  next_->setEnabled(false);
  // On the last question current()+1 equals count(), so the button offers the score instead.
  next_->setText(run_.current() + 1 < run_.count() ? "&Next question" : "&Show my score");
  if (first != nullptr) first->setFocus();
}

void TQuizRunForm::ChooseClick(int index) {
  // When run_.Choose refuses the index, the page stays exactly as it was.
  if (!run_.Choose(index)) return;
  const bool right = run_.ChosenCorrect();
  // The choice keeps its colour by the verdict, and the right answers are shown green, so a
  // wrong choice also teaches the right one.
  const auto& choices = run_.question().fields.answers;
  for (int i = 0; i < kAnswerCount; ++i) {
    const bool chosen = i == index;
    const bool correct = choices[static_cast<size_t>(i)].correct;
    // Only the chosen and the correct buttons stay enabled and get a background. For example,
    // choosing a wrong answer 2 when answer 1 is correct colours 1 green and 2 red.
    answers_[i]->setEnabled(chosen || correct);
    if (chosen || correct) {
      answers_[i]->setStyleSheet(QString("text-align: left; padding: 6px 10px; background: %1;")
                                     .arg(correct ? "#cfeccf" : "#f6d0d0"));
    }
  }
  verdict_->setText(right ? "Correct!" : "Sorry, that is not right.");
  verdict_->setStyleSheet(right ? "color: #006600;" : "color: #990000;");
  // The chosen answer's feedback is shown whether it was right or wrong.
  feedback_->setText(Shown(run_.question().fields.answers[static_cast<size_t>(index)].feedback));
  // Next is enabled only after a choice; ShowQuestion disables it for each new question.
  next_->setEnabled(true);
  next_->setFocus();
}

void TQuizRunForm::NextClick() {
  // When run_.Advance refuses, the current question stays on screen.
  if (!run_.Advance()) return;
  if (run_.finished()) {
    ShowResult();
  } else {
    ShowQuestion();
  }
}

void TQuizRunForm::ShowResult() {
  pages_->setCurrentIndex(1);
  // An empty run shows a message instead of ScoreText's score.
  if (run_.count() == 0) {
    score_->setText("This quiz has no questions.");
  } else {
    score_->setText(QString::fromStdString(ScoreText(run_.score(), run_.count())));
  }
  wrong_->clear();
  // Each wrongly answered question by its number in the document and its text.
  for (int number : run_.wrong()) {
    for (const RunQuestion& q : run_.questions()) {
      if (q.number == number) wrong_->addItem(QString("%1. ").arg(number) + Shown(q.fields.question));
    }
  }
  // The label and the list are hidden when no answer was wrong.
  wrongLabel_->setVisible(!run_.wrong().empty());
  wrong_->setVisible(!run_.wrong().empty());
  // Try again is hidden for a quiz with no questions, where there is nothing to restart.
  again_->setVisible(run_.count() > 0);
  again_->setFocus();
}

void TQuizRunForm::TryAgainClick() {
  // After Restart, if the run is already finished, the result page simply stays shown.
  run_.Restart();
  if (!run_.finished()) ShowQuestion();
}

}  // namespace tavel::quiz
