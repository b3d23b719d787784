// The matrix editor's window on Qt's offscreen platform: its commands, questions and
// messages, with the file and font dialogs answered by the test.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>

#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>

#include "matrix/ui/matrix_form.h"
#include "tavel/files.h"
#include "ui/testing/window_test.h"
#include "ui/text8.h"

namespace tavel::matrixpad {
namespace {

namespace fs = std::filesystem;
using ui::MessageAnswer;
using ui::testing::Find;

// Fixture for the form tests: gtest runs SetUp and TearDown around every test, so each test gets a
// fresh TMatrixForm whose file dialog is answered from files_, with every request logged in
// asked_.
class MatrixFormTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The folder is named after the process id, so test processes running side by side never share
    // files; TearDown removes it again.
    folder_ = fs::temp_directory_path() / ("matrixpad-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    // The second argument is the folder the form works in; a new matrix is named Untitled.mtx
    // inside it.
    form_ = std::make_unique<TMatrixForm>(program().tavelHome(), folder_.string());
    // Stands in for the file dialog: it logs whether a save was asked for, then hands out the next
    // queued name. An empty queue gives an empty QString, which the form takes as a cancelled
    // dialog.
    form_->chooseFile = [this](bool save) {
      asked_.push_back(save);
      if (files_.empty()) return QString();
      QString file = files_.front();
      files_.pop_front();
      return file;
    };
  }
  void TearDown() override {
    // The form is destroyed before the folder it works in is deleted.
    form_.reset();
    fs::remove_all(folder_);
    WindowTest::TearDown();
  }

  // Looks the grid up by object name on each call; the cell must already have an item, or item()
  // gives null.
  QString Cell(int row, int column) { return Find<QTableWidget>(form_.get(), "TamilMatrix")->item(row, column)->text(); }
  void SetCell(int row, int column, const std::string& bytes) {
    // The bytes go through EightBitToQString, so a test can put an encoding's raw bytes in a cell;
    // setting the text alone is enough to mark the form modified.
    Find<QTableWidget>(form_.get(), "TamilMatrix")->item(row, column)->setText(ui::EightBitToQString(bytes));
  }
  // A copy, so that no test can change the shipped file.
  QString Shipped(const char* file) { return QString::fromStdString(CopyOf(file)); }
  // overwrite_existing lets a test copy the same shipped file again, as the loop below does for
  // each file.
  std::string CopyOf(const char* file) {
    const fs::path copy = folder_ / file;
    fs::copy_file(program().tavelHome() / file, copy, fs::copy_options::overwrite_existing);
    return copy.string();
  }

  fs::path folder_;
  std::unique_ptr<TMatrixForm> form_;
  // Names for the file dialog, handed out front first; names left over are simply dropped with the
  // fixture.
  std::deque<QString> files_;
  // One entry per dialog request: true for a save dialog.
  std::vector<bool> asked_;
};

TEST_F(MatrixFormTest, NewMatrixAsksForANameOnSave) {
  EXPECT_FALSE(form_->modified());
  EXPECT_EQ(Find<QLineEdit>(form_.get(), "MTXFileName")->text().toStdString(), (folder_ / "Untitled.mtx").string());
  EXPECT_EQ(Find<QLineEdit>(form_.get(), "encName")->text(), "New_Encoding");
  EXPECT_EQ(Cell(24, 5), "<notdef>");
  // Cancelling the dialog writes nothing.
  EXPECT_FALSE(form_->MatrixSaveClick());
  // The cancelled dialog was a save dialog, asked for once.
  EXPECT_EQ(asked_, std::vector<bool>{true});
  EXPECT_FALSE(fs::exists(folder_ / "Untitled.mtx"));
  files_.push_back(QString::fromStdString((folder_ / "greek.mtx").string()));
  EXPECT_TRUE(form_->MatrixSaveClick());
  MTX saved;
  ASSERT_TRUE(saved.Read(folder_ / "greek.mtx").ok());
  EXPECT_EQ(saved.encodingName, "New_Encoding");
  // The reader keeps the line break after the remarks, hence the trailing newline.
  EXPECT_EQ(saved.remarks, "Enter_your_comments_here\n");
  // The name no longer says Untitled: the next save goes straight to it.
  EXPECT_TRUE(form_->MatrixSaveClick());
  // Three saves, but only two dialogs: after the save to greek.mtx, the third save reuses that
  // name.
  EXPECT_EQ(asked_.size(), 2u);
}

TEST_F(MatrixFormTest, OpenAndSaveUnchangedKeepsTheFile) {
  for (const char* file : {"tscii17_tamil.mtx", "tavel_tamil.mtx", "roman.mtx", "Unicode_s.mtx"}) {
    SCOPED_TRACE(file);
    const std::string path = CopyOf(file);
    const std::string before = *ReadWholeFile(path);
    files_.push_back(QString::fromStdString(path));
    // The queued path answers the open dialog.
    form_->MatrixOpenClick();
    EXPECT_FALSE(form_->modified());
    EXPECT_TRUE(form_->MatrixSaveClick());
    EXPECT_EQ(*ReadWholeFile(path), before);
  }
  // The lists were rebuilt from the grid; the one-byte Unicode matrix shows Unicode Tamil.
  EXPECT_TRUE(Find<QLineEdit>(form_.get(), "hardList")->text().startsWith(QString::fromUtf8("க , ச , ")));
  EXPECT_EQ(Cell(10, 12), QString::fromUtf8("ம்"));
}

TEST_F(MatrixFormTest, ChangesAskBeforeTheyAreLost) {
  SetCell(1, 4, "x");
  EXPECT_TRUE(form_->modified());
  EXPECT_TRUE(form_->isWindowModified());
  // Answers are queued before the call that asks the question.
  answers.Answer(MessageAnswer::kCancel);
  form_->MatrixNewClick();
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].title, "Quorel Matrix Editor");
  EXPECT_EQ(answers.asked[0].text, "Save Changes ?");
  EXPECT_EQ(Cell(1, 4), "x");
  // Yes with a save that does not happen (its dialog cancelled) keeps the changes too.
  answers.Answer(MessageAnswer::kYes);
  form_->MatrixNewClick();
  EXPECT_EQ(asked_, std::vector<bool>{true});
  EXPECT_EQ(Cell(1, 4), "x");
  answers.Answer(MessageAnswer::kNo);
  form_->MatrixNewClick();
  EXPECT_EQ(Cell(1, 4), "");
  EXPECT_FALSE(form_->modified());
  // Closing the window with changes asks as well.
  SetCell(1, 4, "y");
  answers.Answer(MessageAnswer::kCancel);
  // close() returns false when the question is cancelled, and the window stays open.
  EXPECT_FALSE(form_->close());
  // Confirms that the queued Cancel was used up by the close.
  EXPECT_TRUE(answers.allAnswered());
}

TEST_F(MatrixFormTest, HardListFillsItsColumnOnly) {
  form_->OpenFile(Shipped("tscii17_tamil.mtx"));
  const QString softBefore = Cell(2, 0);
  auto* hard = Find<QLineEdit>(form_.get(), "hardList");
  hard->setText("p q");
  // setText does not emit textEdited, so the test emits it to stand in for typing before the exit
  // handler runs.
  emit hard->textEdited(hard->text());
  form_->VowelsConsosListExit();
  EXPECT_EQ(Cell(1, 0), "p");
  EXPECT_EQ(Cell(3, 0), "q");
  // Only two names were given for six hard rows (1, 3, 5, 7, 9, 17), so rows 5, 7, 9 and 17 get
  // the undefined tag.
  for (int row : {5, 7, 9, 17}) EXPECT_EQ(Cell(row, 0), "<notdef>") << row;
  EXPECT_EQ(Cell(2, 0), softBefore);
  EXPECT_TRUE(form_->modified());
  // The list is rebuilt from the column: six entries joined by " , ".
  EXPECT_EQ(hard->text(), "p , q , <notdef> , <notdef> , <notdef> , <notdef>");
}

TEST_F(MatrixFormTest, DefiningMeysRelabelsAndSwitchesTheLists) {
  form_->OpenFile(Shipped("tscii17_tamil.mtx"));
  auto* pulliLabel = Find<QLabel>(form_.get(), "pulliCharLabel");
  auto* oMark = Find<QLineEdit>(form_.get(), "oMark");
  EXPECT_EQ(pulliLabel->text(), "&Pulli Character :");
  EXPECT_TRUE(oMark->isHidden());
  Find<QCheckBox>(form_.get(), "defMeys")->setChecked(true);
  EXPECT_EQ(pulliLabel->text(), "&a Mark :");
  EXPECT_FALSE(oMark->isHidden());
  // The consonant lists now show the pure consonants of column q.
  EXPECT_TRUE(Find<QLineEdit>(form_.get(), "hardList")->text().startsWith(Cell(1, 12) + " , "));
  Find<QCheckBox>(form_.get(), "defMeys")->setChecked(false);
  EXPECT_EQ(pulliLabel->text(), "&Pulli Character :");
  EXPECT_TRUE(oMark->isHidden());
  EXPECT_TRUE(Find<QLineEdit>(form_.get(), "hardList")->text().startsWith(Cell(1, 0) + " , "));
}

TEST_F(MatrixFormTest, ExpandingAsksAboutFilledCells) {
  form_->MatrixNewClick();
  SetCell(1, 0, "K");
  SetCell(3, 0, "S");
  SetCell(1, 1, "hand");
  SetCell(1, 6, "kept");
  Find<QLineEdit>(form_.get(), "kaalChar")->setText("a");
  // Cancel stops the expansion before any cell is filled; cell (3,1) stays empty.
  answers.Answer(MessageAnswer::kCancel);
  form_->ExpandModifiers();
  ASSERT_EQ(answers.asked.size(), 1u);
  // The question is titled with a filled cell's text, here that of (1,1).
  EXPECT_EQ(answers.asked[0].title, "hand");
  EXPECT_EQ(answers.asked[0].text,
            "There are enteries in cells we are trying to fill. Do you want to overwite existing entries ?");
  EXPECT_EQ(Cell(3, 1), "");
  answers.Answer(MessageAnswer::kNo);
  form_->ExpandModifiers();
  EXPECT_EQ(Cell(1, 1), "hand");
  // With No, only empty cells are filled: row 3's consonant "S" plus the kaal sign "a" gives "Sa".
  EXPECT_EQ(Cell(3, 1), "Sa");
  EXPECT_EQ(Cell(1, 6), "kept");
  answers.Answer(MessageAnswer::kYes);
  form_->ExpandModifiers();
  EXPECT_EQ(Cell(1, 1), "Ka");
  // With Yes, filled cells are overwritten as well; column 6 comes out empty, clearing "kept".
  EXPECT_EQ(Cell(1, 6), "");
  EXPECT_EQ(Find<QTabWidget>(form_.get(), "pages")->currentIndex(), TMatrixForm::kMatrixPage);
  Find<QPushButton>(form_.get(), "clearButton")->click();
  EXPECT_EQ(Find<QLineEdit>(form_.get(), "kaalChar")->text(), "");
}

TEST_F(MatrixFormTest, RefusedSaveNamesTheCellAndKeepsTheFile) {
  const std::string path = CopyOf("tscii17_tamil.mtx");
  const std::string before = *ReadWholeFile(path);
  form_->OpenFile(QString::fromStdString(path));
  // The cell holds the separator ",", which the writer refuses.
  SetCell(1, 4, "a,b");
  answers.Answer(MessageAnswer::kOk);
  EXPECT_FALSE(form_->MatrixSaveClick());
  ASSERT_EQ(answers.asked.size(), 1u);
  // The message names the cell by its letter: row 1, column 4 is "ka u".
  EXPECT_NE(answers.asked[0].text.find("ka u"), std::string::npos) << answers.asked[0].text;
  EXPECT_EQ(*ReadWholeFile(path), before);
  EXPECT_TRUE(form_->modified());
  // An empty separator is refused the same way.
  SetCell(1, 4, "ab");
  Find<QLineEdit>(form_.get(), "separator")->setText("");
  answers.Answer(MessageAnswer::kOk);
  EXPECT_FALSE(form_->MatrixSaveClick());
  EXPECT_EQ(*ReadWholeFile(path), before);
}

TEST_F(MatrixFormTest, OpeningShowsWhatTheFileGotWrong) {
  const fs::path broken = folder_ / "broken.mtx";
  {
    std::ofstream out(broken, std::ios::binary);
    // Version 7 marks the old layout, and the letter matrix has no end marker, so opening raises
    // two messages.
    out << "#\nQuorel Version : 7\nOld Tamil\n<notdef>\nme\nme@x\n0,1,0,,,,,,,,,,,,,,,\n# --- Remarks\n\n"
           "# --- Replacement Matrix\n# --- Tamil Matrix\nk, \n";
  }
  // The two answers are used in order: old format first, then the list of problems.
  answers.Answer(MessageAnswer::kOk);  // the old format
  answers.Answer(MessageAnswer::kOk);  // the problems
  ASSERT_TRUE(form_->OpenFile(QString::fromStdString(broken.string())));
  ASSERT_EQ(answers.asked.size(), 2u);
  EXPECT_EQ(answers.asked[0].title, "MTX File Open");
  EXPECT_NE(answers.asked[0].text.find("Version of MTX File may be old"), std::string::npos);
  EXPECT_NE(answers.asked[1].text.find("line "), std::string::npos) << answers.asked[1].text;
  EXPECT_EQ(Find<QLineEdit>(form_.get(), "encName")->text(), "Old Tamil");
  EXPECT_EQ(Cell(0, 0), "k");
  // A file that cannot be read leaves the form as it was.
  answers.Answer(MessageAnswer::kOk);
  // One OK answers the error message for the missing file.
  EXPECT_FALSE(form_->OpenFile(QString::fromStdString((folder_ / "missing.mtx").string())));
  EXPECT_EQ(Find<QLineEdit>(form_.get(), "encName")->text(), "Old Tamil");
}

TEST_F(MatrixFormTest, MissingFontFallsBackAndSaysSo) {
  form_->OpenFile(Shipped("tscii17_tamil.mtx"));
  // Stands in for the font dialog with a family that is not installed.
  form_->chooseFont = [] { return std::optional<QString>("No Such Font 123"); };
  Find<QPushButton>(form_.get(), "fontButton")->click();
  EXPECT_EQ(Find<QPushButton>(form_.get(), "fontButton")->text(), "No Such Font 123");
  const QString status = form_->statusBar()->currentMessage();
  EXPECT_TRUE(status.contains("No Such Font 123")) << status.toStdString();
  EXPECT_TRUE(status.contains("TSCu_Serenka")) << status.toStdString();
  // The grid falls back to the family named in the status message, while the matrix keeps the
  // chosen name.
  EXPECT_EQ(Find<QTableWidget>(form_.get(), "TamilMatrix")->font().family(), "TSCu_Serenka");
  // The name chosen is what Save writes, so that a desktop with the font shows it.
  EXPECT_EQ(form_->content().fontName, "No Such Font 123");
  EXPECT_TRUE(form_->modified());
}

TEST_F(MatrixFormTest, FileNameIsCompletedOnLeaving) {
  auto* name = Find<QLineEdit>(form_.get(), "MTXFileName");
  name->setText("greek");
  // Leaving the field completes a bare name with the working folder and .mtx: "greek" becomes
  // folder_/greek.mtx.
  form_->MTXFileNameExit();
  EXPECT_EQ(name->text().toStdString(), (folder_ / "greek.mtx").string());
}

TEST_F(MatrixFormTest, TryAndCheckOnTheMatrixPage) {
  form_->OpenFile(Shipped("tscii17_tamil.mtx"));
  const MatrixFormState& content = form_->content();
  // content().cells holds 8-bit strings: ka (1,0) followed by m with pulli (10,12).
  Find<QLineEdit>(form_.get(), "trySample")->setText(ui::EightBitToQString(content.cells[1][0] + content.cells[10][12]));
  Find<QPushButton>(form_.get(), "tryButton")->click();
  EXPECT_EQ(Find<QLineEdit>(form_.get(), "tryUnicode")->text(), QString::fromUtf8("கம்"));
  EXPECT_EQ(Find<QLabel>(form_.get(), "tryVerdict")->text(), "the same text");
  SetCell(2, 0, "");
  Find<QPushButton>(form_.get(), "checkButton")->click();
  // Emptying (2,0) leaves one letter undefined, and the check names it by row and column sound.
  EXPECT_EQ(Find<QPlainTextEdit>(form_.get(), "checkResults")->toPlainText(), "Letters left empty (1): nga a");
}

}  // namespace
}  // namespace tavel::matrixpad
