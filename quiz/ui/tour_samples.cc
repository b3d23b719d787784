/*
 * Builds the sample quiz and the windows of the screenshot tour, each set up with that quiz.
 * SampleQuiz makes the document in memory. The main window and the question list instead read it
 * back from a file written to the temporary folder, so they load it the same way a user's document
 * is loaded. The runner samples click through the quiz in code to reach a chosen state.
 */
#include "quiz/ui/tour_samples.h"

#include <QDir>

#include <filesystem>
#include <string>

#include "engine/charset.h"
#include "quiz/core/quiz_editor.h"
#include "quiz/ui/passage_form.h"
#include "quiz/ui/props_form.h"
#include "quiz/ui/qtutor_form.h"
#include "quiz/ui/question_list.h"
#include "quiz/ui/quizrun_form.h"
#include "ui/core/tamil_text.h"
#include "ui/window_program.h"

namespace tavel::quiz {
namespace {

// Converts the UTF-8 literal into TSCII bytes; when conversion fails, the UTF-8 bytes are kept as
// they are.
std::string T(const char* utf8) { return ui::Utf8ToTamil(utf8, engine::kTscii).value_or(utf8); }

struct SampleAnswer {
  const char* text;
  const char* feedback;
  bool correct;
};

// Answers fill fields.answers in order from slot 0, and any later slots keep the values
// QuestionFields starts with. Record turns the fields into the string stored in
// document.questions.
std::string Question(const char* text, std::initializer_list<SampleAnswer> answers) {
  QuestionFields fields;
  fields.question = T(text);
  size_t i = 0;
  for (const SampleAnswer& a : answers) fields.answers[i++] = {T(a.text), T(a.feedback), a.correct};
  return Record(fields);
}

// The sample saved where the tour may write, so that the window opens it as a user would.
std::filesystem::path SavedSample() {
  QuizDocument document = SampleQuiz();
  const std::filesystem::path path =
      std::filesystem::path(QDir::tempPath().toStdString()) / "thirukkural-quiz.qtd";
  (void)Write(document, path);
  return path;
}

}  // namespace

QuizDocument SampleQuiz() {
  QuizDocument document;
  // kReadDocumentPlaceholder comes first in the list, ahead of the three questions pushed below.
  document.questions = {std::string(kReadDocumentPlaceholder)};
  document.properties.title = T("திருக்குறள் - வினாடி வினா");
  document.properties.author_name = T("கவிதா");
  document.properties.author_email = "kavitha@example.com";
  document.properties.show_introduction = true;
  document.properties.introduction = T("ஒவ்வொரு கேள்விக்கும் சரியான பதிலைத் தேர்ந்தெடுக்கவும்.");
  document.passage.title = T("திருக்குறள்");
  document.passage.text =
      T("திருக்குறள் திருவள்ளுவர் எழுதிய நூல். இதில் 1330 குறள்கள் உள்ளன.\n"
        "அறம், பொருள், இன்பம் என்று மூன்று பால்களாகப் பிரிக்கப்பட்டுள்ளது.");
  document.questions.push_back(Question(
      "திருக்குறளை எழுதியவர் யார்?",
      {{"திருவள்ளுவர்", "சரி! திருவள்ளுவர் எழுதினார்.", true},
       {"கம்பர்", "கம்பர் இராமாயணம் எழுதினார்.", false},
       {"இளங்கோவடிகள்", "இளங்கோவடிகள் சிலப்பதிகாரம் எழுதினார்.", false}}));
  document.questions.push_back(Question("திருக்குறளில் எத்தனை குறள்கள் உள்ளன?",
                                        {{"1330", "சரி!", true},
                                         {"133", "133 அதிகாரங்கள் உள்ளன; ஒவ்வொன்றிலும் பத்து குறள்கள்.", false},
                                         {"1000", "இல்லை, இன்னும் அதிகம்.", false}}));
  document.questions.push_back(Question("திருக்குறள் எத்தனை பால்களாகப் பிரிக்கப்பட்டுள்ளது?",
                                        {{"இரண்டு", "இல்லை.", false},
                                         {"மூன்று", "சரி! அறம், பொருள், இன்பம்.", true},
                                         {"நான்கு", "இல்லை.", false}}));
  return document;
}

QWidget* SampleQtutorWindow(ui::WindowProgram& program) {
  // The program path is the current folder plus "qtutor", and the matrix folder is the program's
  // tavelHome.
  auto* form = new TForm1(QDir::currentPath().toStdString() + "/qtutor", program.tavelHome());
  form->Start(SavedSample().string());
  return form;
}

QWidget* SamplePassageEditor(ui::WindowProgram&) {
  auto* form = new TForm2;
  form->SetPassage(SampleQuiz().passage);
  return form;
}

QWidget* SampleQuestionList(ui::WindowProgram&) {
  QuizEditor editor;
  (void)editor.Start(SavedSample().string());
  return new TForm3(editor.QuestionListLines());
}

QWidget* SampleProperties(ui::WindowProgram&) {
  auto* form = new TPropsForm;
  const QuizDocument document = SampleQuiz();
  form->SetProperties(document.properties);
  form->setWindowTitle("Quorel Tutor Properties - thirukkural-quiz.qtd");
  return form;
}

QWidget* SampleQuizRunQuestion(ui::WindowProgram&) {
  auto* form = new TQuizRunForm(SampleQuiz());
  // Chooses the first answer, advances, then chooses the second answer, leaving a question on
  // screen with its verdict and feedback.
  form->ChooseClick(0);
  form->NextClick();
  form->ChooseClick(1);
  return form;
}

QWidget* SampleQuizRunResult(ui::WindowProgram&) {
  auto* form = new TQuizRunForm(SampleQuiz());
  // Three choose-and-advance steps; with three runnable questions, the last NextClick shows the
  // result page.
  for (int choice : {0, 1, 1}) {
    form->ChooseClick(choice);
    form->NextClick();
  }
  return form;
}

}  // namespace tavel::quiz
