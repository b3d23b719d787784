// The quiz author's windows on Qt's offscreen platform: the question commands through the
// toolbar's actions, the document's lifecycle (new, open, second copies, save questions,
// run), the clipboard and the exports, with file dialogs and message boxes answered by
// the test.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <QTextEdit>

#include <unistd.h>

#include <deque>
#include <filesystem>

#include "quiz/core/quiz_document.h"
#include "quiz/ui/passage_form.h"
#include "quiz/ui/props_form.h"
#include "quiz/ui/qtutor_form.h"
#include "quiz/ui/question_list.h"
#include "tavel/files.h"
#include "ui/testing/window_test.h"
#include "ui/text8.h"

namespace tavel::quiz {
namespace {

namespace fs = std::filesystem;
using ui::MessageAnswer;
using ui::testing::Find;

// Each test gets a fresh window whose program path lies in a per-process temporary folder. File
// dialogs are answered from the files_ queue, and every dialog request is recorded in asked_ so
// its suggested name can be checked.
class QtutorFormTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The process id in the folder name keeps test processes that run at the same time apart.
    folder_ = fs::temp_directory_path() / ("qtutor-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    // Second copies and the runner are started from this path's "bin" folder, as the expected
    // command lines later show.
    form_ = std::make_unique<TForm1>(folder_ / "bin" / "qtutor", QUIZ_MATRIX_DIR);
    form_->chooseFile = [this](TForm1::FileKind kind, const QString& start) {
      asked_.push_back({kind, start});
      // Once the queue is empty the dialog returns an empty string, which the window treats as a
      // cancel.
      if (files_.empty()) return QString();
      QString file = files_.front();
      files_.pop_front();
      return file;
    };
    form_->show();
  }
  void TearDown() override {
    // Destroying the window sends no close event, so no save question is asked and no queued
    // message answer is used up.
    form_.reset();  // destroyed, not closed: no close question
    fs::remove_all(folder_);
    WindowTest::TearDown();
  }

  void Trigger(const char* action) { Find<QAction>(form_.get(), action)->trigger(); }
  QTextEdit* Memo(const char* name) { return Find<QTextEdit>(form_.get(), name); }
  QString Number() { return Find<QLineEdit>(form_.get(), "txtQNum")->text(); }
  // If the text cannot be turned back into eight-bit bytes it shows as "?", so the comparison
  // fails visibly.
  std::string Shown() { return ui::QStringToEightBit(Memo("memQuest")->toPlainText()).value_or("?"); }
  // Types a question with its first answer ticked as correct.
  void Type(const std::string& question, const std::string& answer = "a") {
    // The text goes through EightBitToQString, so TSCII bytes come back unchanged through Shown.
    Memo("memQuest")->setPlainText(ui::EightBitToQString(question));
    Memo("mAnswer1")->setPlainText(ui::EightBitToQString(answer));
    Find<QCheckBox>(form_.get(), "cbCorrect1")->setChecked(true);
  }
  QString Status() { return form_->statusBar()->currentMessage(); }
  QString File(const char* name) { return QString::fromStdString((folder_ / name).string()); }

  fs::path folder_;
  std::unique_ptr<TForm1> form_;
  std::deque<QString> files_;
  std::vector<std::pair<TForm1::FileKind, QString>> asked_;
};

TEST_F(QtutorFormTest, WithoutADocumentEditingIsDisabledUntilNew) {
  // With no argument the window has no document, so editing stays disabled.
  form_->Start(std::nullopt);
  EXPECT_EQ(form_->windowTitle(), "Quorel Tutor");
  EXPECT_FALSE(Memo("memQuest")->isEnabled());
  for (const char* name : {"Save1", "SaveAs1", "ExportJBC1", "Run1", "Properties1", "OpenPassage1", "Delete1",
                           "First1", "Last1", "Insert1", "Previous1", "Next1", "QuestionList1", "btnList"}) {
    EXPECT_FALSE(Find<QAction>(form_.get(), name)->isEnabled()) << name;
  }
  EXPECT_TRUE(Find<QAction>(form_.get(), "New1")->isEnabled());

  // The first New fills this window, so no program is started.
  Trigger("New1");
  EXPECT_EQ(form_->windowTitle(), "Quorel Tutor - Untitled.qtd");
  EXPECT_TRUE(Memo("memQuest")->isEnabled());
  EXPECT_TRUE(Find<QAction>(form_.get(), "Next1")->isEnabled());
  EXPECT_EQ(Number(), "1");
  EXPECT_TRUE(desktop->started.empty());

  // With a document in the window, New leaves it alone and starts a second copy.
  Trigger("New1");
  ASSERT_EQ(desktop->started.size(), 1u);
  EXPECT_EQ(desktop->started[0], (std::vector<std::string>{(folder_ / "bin" / "qtutor").string(), "-"}));
}

TEST_F(QtutorFormTest, NextPreviousInsertAndDeleteMoveThroughTheQuestions) {
  // The argument "-" starts the window with a new document.
  form_->Start("-");
  // Next on an empty question only sets the status and keeps question 1.
  Trigger("Next1");
  EXPECT_EQ(Status(), "Please type a question here before moving to the next one!");
  EXPECT_EQ(Number(), "1");

  Type("\xBE\xC1\xA2\xFA one");  // Tamil (TSCII) followed by ASCII
  Trigger("Next1");
  EXPECT_EQ(Number(), "2");
  EXPECT_EQ(Shown(), "");
  // The new question 2 starts with every field cleared, the correct tick included.
  EXPECT_FALSE(Find<QCheckBox>(form_.get(), "cbCorrect1")->isChecked());
  Type("two");
  Trigger("Next1");
  // Next stored question 2 and now shows the new question 3.
  EXPECT_EQ(form_->editor().document().question_count(), 2);

  // Previous from the new question 3 shows question 2.
  Trigger("Previous1");
  EXPECT_EQ(Number(), "2");
  EXPECT_EQ(Shown(), "two");
  Trigger("First1");
  EXPECT_EQ(Shown(), "\xBE\xC1\xA2\xFA one");
  EXPECT_TRUE(Find<QCheckBox>(form_.get(), "cbCorrect1")->isChecked());
  // Previous on question 1 only sets the status.
  Trigger("Previous1");
  EXPECT_EQ(Status(), "This is the first Question!");
  EXPECT_EQ(Number(), "1");

  // Insert puts an empty question at the shown number and moves the others up by one, so the count
  // becomes 3.
  Trigger("Insert1");
  EXPECT_EQ(Number(), "1");
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(form_->editor().document().question_count(), 3);
  Trigger("Next1");  // an empty inserted question cannot be left by Next
  EXPECT_EQ(Number(), "1");
  // Deleting the inserted question shows the one that moved back to number 1.
  Trigger("Delete1");
  EXPECT_EQ(Shown(), "\xBE\xC1\xA2\xFA one");
  Trigger("Last1");
  EXPECT_EQ(Number(), "2");
  Trigger("Delete1");  // the last question: a new empty one takes its place
  EXPECT_EQ(Number(), "2");
  EXPECT_EQ(Shown(), "");
  Trigger("Delete1");  // a new question was never stored: nothing goes
  EXPECT_EQ(form_->editor().document().question_count(), 1);
  Trigger("First1");
  // The first Delete leaves no stored question. The second finds nothing left to remove.
  Trigger("Delete1");
  Trigger("Delete1");
  EXPECT_EQ(Status(), "No Questions to Delete!");

  // Enter in the number field shows that question; a number below 1 changes nothing.
  auto* number = Find<QLineEdit>(form_.get(), "txtQNum");
  // "kept" fills the empty question 1. Next stores it and shows question 2.
  Type("kept");
  Trigger("Next1");
  // 0 is below 1, so nothing is shown and the field goes back to the shown number 2.
  number->setText("0");
  form_->NumberEntered();
  EXPECT_EQ(number->text(), "2");
  number->setText("1");
  form_->NumberEntered();
  EXPECT_EQ(Shown(), "kept");
}

TEST_F(QtutorFormTest, QuestionsTravelThroughTheClipboard) {
  form_->Start("-");
  Type("\xBE\xC1\xA2\xFA", "\xA8\xB8");
  // Copy commits the shown question first, so the clipboard holds exactly the record in slot 1.
  Trigger("CopyQuestion1");
  const QString copied = QApplication::clipboard()->text();
  EXPECT_EQ(ui::QStringToEightBit(copied).value_or(""), form_->editor().document().questions[1]);

  // Pasting on the new question after the last appends it.
  Trigger("Next1");
  EXPECT_EQ(Number(), "2");
  Trigger("PasteQuestion1");
  EXPECT_EQ(form_->editor().document().question_count(), 2);
  EXPECT_EQ(Shown(), "\xBE\xC1\xA2\xFA");
  EXPECT_EQ(ui::QStringToEightBit(Memo("mAnswer1")->toPlainText()).value_or(""), "\xA8\xB8");

  // 1499 characters is one more than kPasteLimit (1498). The paste is refused with a message box
  // and the document keeps its 2 questions.
  QApplication::clipboard()->setText(QString(1499, 'x'));
  // Message answers are queued before the action that asks for them and are used in the order they
  // are asked.
  answers.Answer(MessageAnswer::kOk);
  Trigger("PasteQuestion1");
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].text, "Buffer overflow - paste aborted!");
  EXPECT_EQ(form_->editor().document().question_count(), 2);

  // Cut removes the pasted question 2. Number 2 now shows the new question after the last.
  Trigger("CutQuestion1");
  EXPECT_EQ(form_->editor().document().question_count(), 1);
  EXPECT_EQ(Number(), "2");
}

TEST_F(QtutorFormTest, ClosingAsksToSaveAndAFailedSaveKeepsTheWindow) {
  form_->Start("-");
  Type("question");
  // The "missing" folder is never created, so the save fails.
  const QString unwritable = QString::fromStdString((folder_ / "missing" / "quiz.qtd").string());
  files_ = {unwritable};
  answers.Answer(MessageAnswer::kYes);  // save before closing?
  answers.Answer(MessageAnswer::kOk);   // the error
  // The failed save refuses the close. The title still shows Untitled.qtd because the old path is
  // kept on failure.
  EXPECT_FALSE(form_->close());
  EXPECT_TRUE(form_->isVisible());
  ASSERT_EQ(answers.asked.size(), 2u);
  EXPECT_EQ(answers.asked[0].text, "Save File before closing ?");
  EXPECT_EQ(answers.asked[0].title, "Quorel Tutor");
  EXPECT_EQ(answers.asked[1].text, "Error opening file " + unwritable.toStdString());
  EXPECT_EQ(form_->windowTitle(), "Quorel Tutor - Untitled.qtd");

  // Yes to the question, but the empty file queue cancels the dialog, so the window stays. Cancel
  // to the question also keeps it.
  answers.Answer(MessageAnswer::kYes);  // the save dialog is cancelled
  EXPECT_FALSE(form_->close());
  answers.Answer(MessageAnswer::kCancel);
  EXPECT_FALSE(form_->close());

  files_ = {File("quiz.qtd")};
  answers.Answer(MessageAnswer::kYes);
  // With a writable file the save succeeds and the close is accepted.
  EXPECT_TRUE(form_->close());
  QuizDocument saved;
  ASSERT_TRUE(Read(saved, (folder_ / "quiz.qtd")));
  ASSERT_EQ(saved.question_count(), 1);
  EXPECT_EQ(Parse(saved.questions[1]).question, "question");
  // Every queued answer was used, so no question was asked more or fewer times than expected.
  EXPECT_TRUE(answers.allAnswered());
}

TEST_F(QtutorFormTest, PropertiesAndPassageAreSavedWithTheDocument) {
  form_->Start("-");
  files_ = {File("quiz.qtd")};
  // Saving the new document first gives it a path, so the properties caption shows the file name.
  ASSERT_TRUE(form_->SaveClick());
  EXPECT_EQ(form_->windowTitle(), "Quorel Tutor - " + File("quiz.qtd"));

  Trigger("Properties1");
  EXPECT_EQ(form_->propsForm()->windowTitle(), "Quorel Tutor Properties - quiz.qtd");
  Find<QLineEdit>(form_->propsForm(), "txtTitle")->setText(ui::EightBitToQString("\xBE\xC1\xA2\xFA"));
  Find<QCheckBox>(form_->propsForm(), "cbNeedIntro")->setChecked(true);
  Trigger("OpenPassage1");
  EXPECT_TRUE(form_->passageForm()->isVisible());
  Find<QLineEdit>(form_->passageForm(), "edTitle")->setText("reading");
  Find<QTextEdit>(form_->passageForm(), "memPassage")->setPlainText("line 1\nline 2");
  // Edits in the properties and passage windows alone mark the document as modified.
  EXPECT_TRUE(form_->editor().NeedsSaveBeforeClosing());

  ASSERT_TRUE(form_->SaveClick());
  EXPECT_FALSE(form_->editor().NeedsSaveBeforeClosing());
  QuizDocument saved;
  ASSERT_TRUE(Read(saved, folder_ / "quiz.qtd"));
  EXPECT_EQ(saved.properties.title, "\xBE\xC1\xA2\xFA");
  EXPECT_TRUE(saved.properties.show_introduction);
  EXPECT_EQ(saved.passage.title, "reading");
  EXPECT_EQ(saved.passage.text, "line 1\nline 2");
  EXPECT_EQ(saved.question_count(), 0) << "the untouched new question is not saved";

  // Opening another file while nothing is modified reads it into this window.
  files_ = {File("quiz.qtd")};
  Trigger("Open1");
  EXPECT_TRUE(desktop->started.empty());
  EXPECT_EQ(Find<QLineEdit>(form_->passageForm(), "edTitle")->text(), "reading");
}

TEST_F(QtutorFormTest, OpenWithModifiedQuestionsStartsASecondCopy) {
  form_->Start("-");
  Type("unsaved");
  files_ = {File("other.qtd")};
  // The typed question makes the document count as modified, so Open starts a second copy with the
  // chosen file and this window keeps its text.
  Trigger("Open1");
  ASSERT_EQ(desktop->started.size(), 1u);
  EXPECT_EQ(desktop->started[0].at(1), File("other.qtd").toStdString());
  EXPECT_EQ(Shown(), "unsaved");
}

TEST_F(QtutorFormTest, RunSavesFirstThenStartsTheRunnerBesideTheProgram) {
  form_->Start("-");
  Type("question");
  // Cancel to the save question starts nothing.
  answers.Answer(MessageAnswer::kCancel);
  Trigger("Run1");
  EXPECT_EQ(answers.asked.at(0).text, "File must be saved before running exercise. Save ?");
  EXPECT_TRUE(desktop->started.empty());

  files_ = {File("run.qtd")};
  // Ok leads to a save dialog. The file is written, then the runner from the same bin folder is
  // started with it.
  answers.Answer(MessageAnswer::kOk);
  Trigger("Run1");
  ASSERT_EQ(desktop->started.size(), 1u);
  EXPECT_EQ(desktop->started[0],
            (std::vector<std::string>{(folder_ / "bin" / "quizrun").string(), File("run.qtd").toStdString()}));
  EXPECT_TRUE(fs::exists(folder_ / "run.qtd"));
}

TEST_F(QtutorFormTest, QuestionListShowsTheChosenQuestion) {
  form_->Start("-");
  // Each Next stores one question, leaving three stored and the new question 4 shown.
  for (const char* q : {"first", "second", "third"}) {
    Type(q);
    Trigger("Next1");
  }
  std::vector<std::string> listed;
  form_->chooseFromList = [&](const std::vector<std::string>& lines) -> std::optional<int> {
    listed = lines;
    return 1;
  };
  Trigger("QuestionList1");
  // Each number is padded to three places by the "%3d " format.
  EXPECT_EQ(listed, (std::vector<std::string>{"  1 first", "  2 second", "  3 third"}));
  EXPECT_EQ(Shown(), "second");
  // When no line is chosen, question 1 is shown.
  form_->chooseFromList = [](const std::vector<std::string>&) { return std::nullopt; };
  Trigger("QuestionList1");
  EXPECT_EQ(Shown(), "first");

  // The list window itself: Enter on a line chooses it.
  TForm3 list(listed);
  auto* lbox = Find<QListWidget>(&list, "lbox");
  emit lbox->itemActivated(lbox->item(2));
  EXPECT_EQ(list.chosen(), 2);
  EXPECT_EQ(list.windowTitle(), "Quorel Tutor - Questions List");
}

TEST_F(QtutorFormTest, ExportsUseTheirDialogsAndTheStoredAddresses) {
  form_->Start("-");
  Type("\xBE\xC1\xA2\xFA");
  files_ = {File("quiz.qtd")};
  // The save gives the document a path, from which the JBC dialog's suggested name is derived.
  ASSERT_TRUE(form_->SaveClick());

  // The export reads the stored addresses, not the built-in defaults.
  ASSERT_TRUE(SaveJbcAddresses({"http://school.example/mail.cgi", "teacher@school.example"}));
  files_ = {File("quiz.jbc")};
  Trigger("ExportJBC1");
  // The dialog is offered the document path with ".qtd" replaced by ".jbc".
  EXPECT_EQ(asked_.back().second, File("quiz.jbc")) << "suggested name";
  auto jbc = ReadWholeFile(folder_ / "quiz.jbc");
  ASSERT_TRUE(jbc);
  EXPECT_NE(jbc->find("http://school.example/mail.cgi"), std::string::npos);
  EXPECT_NE(jbc->find("teacher@school.example"), std::string::npos);
  EXPECT_NE(jbc->find("<question>\xBE\xC1\xA2\xFA</question>"), std::string::npos);

  // The addresses dialog is replaced by a function that returns new addresses. They are stored and
  // read back through LoadJbcAddresses.
  form_->editAddresses = [](const JbcExportOptions&) {
    return std::optional<JbcExportOptions>({"http://other.example/f", "x@other.example"});
  };
  Trigger("JbcAddresses1");
  EXPECT_EQ(LoadJbcAddresses().email, "x@other.example");

  files_ = {File("quiz.html")};
  Trigger("ExportHtml1");
  auto page = ReadWholeFile(folder_ / "quiz.html");
  ASSERT_TRUE(page);
  // The HTML export turns the typed TSCII text into Unicode Tamil.
  EXPECT_NE(page->find("தமிழ்"), std::string::npos);

  const QString unwritable = QString::fromStdString((folder_ / "missing" / "quiz.jbc").string());
  files_ = {unwritable};
  // A failed export is reported in a message box that names the full path.
  answers.Answer(MessageAnswer::kOk);
  Trigger("ExportJBC1");
  EXPECT_EQ(answers.asked.back().text, "Error opening file " + unwritable.toStdString());
}

}  // namespace
}  // namespace tavel::quiz
