// The quiz windows with a Tamil quiz, for the screenshot tour.
#pragma once

#include <QWidget>

#include "quiz/core/quiz_document.h"

namespace tavel::ui {
class WindowProgram;
}

namespace tavel::quiz {

// A short quiz on the Tirukkural: title, introduction, passage and three questions.
QuizDocument SampleQuiz();

QWidget* SampleQtutorWindow(ui::WindowProgram& program);
QWidget* SamplePassageEditor(ui::WindowProgram& program);
QWidget* SampleQuestionList(ui::WindowProgram& program);
QWidget* SampleProperties(ui::WindowProgram& program);
QWidget* SampleQuizRunQuestion(ui::WindowProgram& program);
QWidget* SampleQuizRunResult(ui::WindowProgram& program);

}  // namespace tavel::quiz
