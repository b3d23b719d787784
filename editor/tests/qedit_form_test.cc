// The editor's window offscreen: modes by path, the save questions, the size box, find and
// replace, the activation and the engine's encoding.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSpinBox>
#include <QStatusBar>
#include <QLabel>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <filesystem>
#include <string>

#include "editor/ui/find_replace_form.h"
#include "editor/ui/qedit_form.h"
#include "editor/ui/ruler.h"
#include "tavel/files.h"
#include "ui/core/engine_link.h"
#include "ui/testing/window_test.h"
#include "ui/text8.h"

namespace tavel::editor {
namespace {

using ui::MessageAnswer;

// Each test gets a folder of its own under the system temporary directory, removed afterwards. The
// form's file dialog is replaced, so no test ever waits on a real chooser.
class QeditFormTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The process id and the test's name make the folder distinct between tests and between
    // concurrent runs.
    folder = std::filesystem::temp_directory_path() /
             ("qedit-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    WindowTest::TearDown();
  }
  // chooseFile is swapped for a recorder. Each call appends whether it was for saving and answers
  // nextFile, which a test sets before the action that asks for a name.
  std::unique_ptr<TQeditForm> MakeForm(QString startFile = {}) {
    auto form = std::make_unique<TQeditForm>(program(), nullptr, std::move(startFile));
    form->chooseFile = [this](bool save) {
      chosen.push_back(save);
      return nextFile;
    };
    return form;
  }
  // The form takes paths as QString, so names are joined to the test folder and converted here.
  QString Path(const std::string& name) const { return QString::fromStdString((folder / name).string()); }
  static void Type(TQeditForm& form, const QString& text) { form.document()->textCursor().insertText(text); }
  // Reads the status-bar label named "CharSetPanel", where the form shows the current encoding's
  // name.
  static QString StatusName(TQeditForm& form) { return form.findChild<QLabel*>("CharSetPanel")->text(); }

  // The files a test writes or saves live here; TearDown deletes it with everything in it.
  std::filesystem::path folder;
  QString nextFile;
  // Each entry is one call to the replaced chooser: true for a save dialog. The order is the order
  // of the calls.
  std::vector<bool> chosen;
};

TEST_F(QeditFormTest, ThePathChoosesPlainOrRichMode) {
  struct Case {
    const char* name;
    DocumentMode mode;
  };
  // The mode does not follow the last extension alone. "report.txt.rtf" opens plain while
  // "letter.RTF" opens rich, and a name without an extension opens rich.
  const Case cases[] = {{"notes.HTML", DocumentMode::kPlain}, {"report.txt.rtf", DocumentMode::kPlain},
                        {"a.qtf", DocumentMode::kPlain},      {"letter.qrt", DocumentMode::kRich},
                        {"letter.RTF", DocumentMode::kRich},  {"noextension", DocumentMode::kRich}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every file holds the same RTF source, so the mode shows in the text: the raw source in plain
    // mode, the single word in rich mode.
    ASSERT_TRUE(WriteFileAtomically(folder / c.name, "{\\rtf1 x}"));
    auto form = MakeForm();
    ASSERT_TRUE(form->OpenFile(Path(c.name)));
    EXPECT_EQ(form->mode(), c.mode);
    // Plain mode shows the file's source; rich mode its text.
    EXPECT_EQ(form->document()->toPlainText(), c.mode == DocumentMode::kPlain ? "{\\rtf1 x}" : "x");
    // "[*]" is Qt's placeholder where the window-modified mark is shown.
    EXPECT_EQ(form->windowTitle(), QString::fromLatin1(c.name) + " - Quorel Editor[*]");
  }
}

TEST_F(QeditFormTest, PlainFilesAreSavedAsTextAfterTheWarning) {
  ASSERT_TRUE(WriteFileAtomically(folder / "notes.HTML", "<p>old</p>"));
  auto form = MakeForm();
  ASSERT_TRUE(form->OpenFile(Path("notes.HTML")));
  Type(*form, "new ");
  // The reply is set before the call that asks. Answering No leaves the file and the modified flag
  // untouched and makes FileSave return false.
  answers.Answer(MessageAnswer::kNo);  // keep the formatting: nothing is written
  EXPECT_FALSE(form->FileSave());
  EXPECT_EQ(*ReadWholeFile(folder / "notes.HTML"), "<p>old</p>");
  EXPECT_TRUE(form->modified());
  answers.Answer(MessageAnswer::kYes);
  EXPECT_TRUE(form->FileSave());
  // The typed text went in at the caret at the start, so it precedes the old source, and the whole
  // text is written unchanged.
  EXPECT_EQ(*ReadWholeFile(folder / "notes.HTML"), "new <p>old</p>");
  EXPECT_FALSE(form->modified());
  // The warning came again on the second save, so a No is not remembered.
  ASSERT_EQ(answers.asked.size(), 2u);
  EXPECT_EQ(answers.asked[0].title, "Quorel Editor");
  EXPECT_EQ(answers.asked[0].buttons, ui::MessageButtons::kYesNo);
  // find only needs the sentence somewhere in the longer message. The text is matched as the
  // program spells it.
  EXPECT_NE(answers.asked[0].text.find("Ok to loose formating information ?"), std::string::npos);
}

TEST_F(QeditFormTest, TypographicControlWordsKeepTheirBytesInTheTamilFont) {
  ASSERT_TRUE(WriteFileAtomically(folder / "q.rtf",
                                  "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil TSCu_Serenka;}}\\f0 \\ldblquote \\'b8\\rquote x\\par}"));
  auto form = MakeForm();
  form->SetEncoding(2);
  ASSERT_TRUE(form->OpenFile(Path("q.rtf")));
  const QString text = form->document()->toPlainText();
  EXPECT_EQ(ui::QStringToEightBit(text), std::string("\x93\xb8\x92x"));
  QTextCursor at(form->document()->document());
  // A cursor's charFormat is that of the character before it, so position 1 reads the format of
  // the first character.
  at.setPosition(1);
  EXPECT_EQ(at.charFormat().fontFamilies().toStringList().value(0), "TSCu_Serenka");
}

TEST_F(QeditFormTest, AFileThatCannotBeOpenedLeavesTheDocumentAlone) {
  auto form = MakeForm();
  Type(*form, "kept");
  answers.Answer(MessageAnswer::kOk);
  EXPECT_FALSE(form->OpenFile(Path("missing.rtf")));
  ASSERT_EQ(answers.asked.size(), 1u);
  // The message is the path followed by " Internal Error - CC0". It is shown once, and the typed
  // text and the "Untitled" path are left as they were.
  EXPECT_EQ(answers.asked[0].text, Path("missing.rtf").toStdString() + " Internal Error - CC0");
  EXPECT_EQ(form->document()->toPlainText(), "kept");
  EXPECT_EQ(form->filePath(), "Untitled");
}

TEST_F(QeditFormTest, SavingUntitledAsksForANameAndTheYesAnswerHoldsTheCommand) {
  auto form = MakeForm();
  Type(*form, "first");
  // New on a modified document: Yes saves (through Save As) and keeps the document.
  nextFile = Path("first.rtf");
  answers.Answer(MessageAnswer::kYes);
  form->FileNew();
  // The save question's Yes ran Save As: the chooser was called once, for saving, and the file was
  // written. New itself did not go on, so the text stays and the document takes the new path.
  EXPECT_EQ(chosen, std::vector<bool>{true});
  EXPECT_EQ(form->document()->toPlainText(), "first");
  EXPECT_EQ(form->filePath(), Path("first.rtf"));
  EXPECT_FALSE(form->modified());
  EXPECT_NE(ReadWholeFile(folder / "first.rtf")->find("first"), std::string::npos);
  // Now unmodified, the second New goes on without a question.
  form->FileNew();
  EXPECT_TRUE(form->document()->toPlainText().isEmpty());
  EXPECT_EQ(form->filePath(), "Untitled");
  // Only one question was asked in all, so the second New on the saved document cleared it without
  // asking.
  EXPECT_TRUE(answers.allAnswered());
  EXPECT_EQ(answers.asked.size(), 1u);
}

TEST_F(QeditFormTest, CancelOrYesAtTheSaveQuestionKeepsTheWindowOpen) {
  auto form = MakeForm();
  form->show();
  Type(*form, "x");
  answers.Answer(MessageAnswer::kCancel);
  // Cancel at the save question refuses the close.
  EXPECT_FALSE(form->close());
  nextFile = Path("x.rtf");
  answers.Answer(MessageAnswer::kYes);
  // Yes saves through Save As but still refuses this close. Only the next close, on the saved
  // document, succeeds without a question.
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(std::filesystem::exists(folder / "x.rtf"));
  EXPECT_TRUE(form->close());
}

TEST_F(QeditFormTest, CancelledSaveAsKeepsTheDocumentModified) {
  auto form = MakeForm();
  Type(*form, "x");
  nextFile = Path("x.txt");
  answers.Answer(MessageAnswer::kNo);  // declines to lose the formatting
  // A .txt name makes Save As ask about losing formatting. No abandons the whole save: it returns
  // false, the document stays modified, and no file is written.
  EXPECT_FALSE(form->FileSaveAs());
  EXPECT_TRUE(form->modified());
  EXPECT_FALSE(std::filesystem::exists(folder / "x.txt"));
}

TEST_F(QeditFormTest, SizeBoxAnswersNumbersOutOfRange) {
  auto form = MakeForm();
  Type(*form, "abc");
  // The whole text is selected so that the chosen size shows in the format at the caret.
  form->document()->selectAll();
  auto* size = ui::testing::Find<QSpinBox>(form.get(), "FontSize");
  size->setValue(14);
  EXPECT_EQ(form->document()->currentCharFormat().fontPointSize(), 14);
  // Zero counts as nothing typed: no message, and the size stays 14.
  size->setValue(0);  // ignored
  EXPECT_EQ(form->document()->currentCharFormat().fontPointSize(), 14);
  EXPECT_TRUE(answers.asked.empty());
  answers.Answer(MessageAnswer::kOk);
  // 2000 brings the range message once. The box is then set back to 1638 and that size is applied.
  size->setValue(2000);
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].text, "The number must be between 1 and 1638.");
  EXPECT_EQ(size->value(), 1638);
  EXPECT_EQ(form->document()->currentCharFormat().fontPointSize(), 1638);
}

TEST_F(QeditFormTest, ReplaceAllEndsAfterOnePass) {
  auto form = MakeForm();
  Type(*form, "Aa a ba");
  // The search ignores letter case. "Aa a ba" has four a's, each becoming "aa". The replacement is
  // done in one pass, so the inserted "aa" is never searched again, and "a" to "aa" ends after 4.
  EXPECT_EQ(form->ReplaceAll("a", "aa", false), 4);
  EXPECT_EQ(form->document()->toPlainText(), "aaaa aa baa");
  // Whole words only, letter case ignored.
  EXPECT_EQ(form->ReplaceAll("AA", "x", true), 1);
  EXPECT_EQ(form->document()->toPlainText(), "aaaa x baa");
  // One undo takes the whole replacement back.
  form->document()->undo();
  // Undo restores the text from before the second ReplaceAll, so one call's replacements form a
  // single undo step.
  EXPECT_EQ(form->document()->toPlainText(), "aaaa aa baa");
}

TEST_F(QeditFormTest, FindNextStartsAtTheCaretOrTheTop) {
  auto form = MakeForm();
  Type(*form, "one two one two");
  QTextEdit* edit = form->document();
  edit->moveCursor(QTextCursor::Start);
  // Case is ignored: "TWO" finds "two" at 4, the first match after the caret at the start.
  form->FindNext("TWO", false, false);
  EXPECT_EQ(edit->textCursor().selectionStart(), 4);
  form->FindNext("two", false, false);  // after the selected match
  EXPECT_EQ(edit->textCursor().selectionStart(), 12);
  form->FindNext("two", false, false);  // no more: nothing changes
  EXPECT_EQ(edit->textCursor().selectionStart(), 12);
  // With the last flag set, the search starts from the top again and finds the first "two" at 4.
  form->FindNext("two", false, true);
  EXPECT_EQ(edit->textCursor().selectionStart(), 4);
  // Replace takes the first match from the start, whatever the caret.
  form->ReplaceFirst("one", "1", false);
  // The "one" at 0 is replaced although the selection sits at 12.
  EXPECT_EQ(edit->toPlainText(), "1 two one two");
}

TEST_F(QeditFormTest, FindWindowTakesTheSelectionAndTheEncodingsFont) {
  auto form = MakeForm();
  form->SetEncoding(2);
  Type(*form, "abc def");
  QTextCursor c = form->document()->textCursor();
  c.setPosition(4);
  c.setPosition(7, QTextCursor::KeepAnchor);
  form->document()->setTextCursor(c);
  // With false the dialog is for finding only, so the replace field stays hidden.
  form->PrepareFindReplace(false);
  TFindReplaceForm* dialog = form->findReplaceForm();
  auto* field = ui::testing::Find<QLineEdit>(dialog, "findText");
  EXPECT_EQ(field->text(), "def");
  // The find field takes encoding 2's find-and-replace font and the selected text "def". The label
  // names the encoding.
  EXPECT_EQ(field->font().family(), "TSCu_Orvella");
  EXPECT_TRUE(ui::testing::Find<QLineEdit>(dialog, "replaceText")->isHidden());
  EXPECT_EQ(ui::testing::Find<QLabel>(dialog, "lbCharSet")->text(), "TSCII");
}

TEST_F(QeditFormTest, ActivationFontEveryTimeStartFileOnlyTheFirst) {
  ASSERT_TRUE(WriteFileAtomically(folder / "start.rtf", "{\\rtf1 from file\\par}"));
  // The start path arrives in quotes, as on a command line; filePath shows it opened without them.
  auto form = MakeForm("\"" + Path("start.rtf") + "\"");
  form->SetEncoding(2);
  QEvent activate(QEvent::WindowActivate);
  // The start file is opened on this first activation, not when the form is built.
  QApplication::sendEvent(form.get(), &activate);
  EXPECT_EQ(form->filePath(), Path("start.rtf"));
  EXPECT_EQ(form->document()->toPlainText(), "from file");
  EXPECT_FALSE(form->modified());
  // An edit, then the window is left and activated again: the edit is neither lost
  // nor forgotten by the save question.
  form->document()->moveCursor(QTextCursor::End);
  // The cursor was moved to the end first, so the edit is appended after "from file".
  Type(*form, " edited");
  // Encoding 1's activation font is applied on the next activation, as every activation applies
  // it. The start file is not read again, so the edit and the modified flag survive.
  form->SetEncoding(1);
  QApplication::sendEvent(form.get(), &activate);
  EXPECT_EQ(form->document()->toPlainText(), "from file edited");
  EXPECT_TRUE(form->modified());
  EXPECT_EQ(form->document()->currentCharFormat().fontFamilies().toStringList().value(0), "Serenka");
  EXPECT_EQ(form->document()->document()->defaultFont().family(), "Serenka");
  answers.Answer(MessageAnswer::kCancel);
  EXPECT_FALSE(form->close());
  // The question's text and title are compared as the program spells them.
  EXPECT_EQ(answers.asked.at(0).text, "Save Changes?");
  EXPECT_EQ(answers.asked.at(0).title, "Confimation");
}

TEST_F(QeditFormTest, TheEngineEncodingNamesTheStatusAndTheNextDocumentsFont) {
  auto form = MakeForm();
  form->SetEncoding(1);
  EXPECT_EQ(StatusName(*form), "Character Set : Tavel");
  form->FileNew();
  EXPECT_EQ(form->document()->document()->defaultFont().family(), "Serenka");
  // Switched while a document is open: its font stays until the next document.
  form->SetEncoding(2);
  // The status name changes at once, but the open document keeps Serenka until FileNew builds the
  // next one.
  EXPECT_EQ(StatusName(*form), "Character Set : TSCII");
  EXPECT_EQ(form->document()->document()->defaultFont().family(), "Serenka");
  form->FileNew();
  EXPECT_EQ(form->document()->document()->defaultFont().family(), "TSCu_Serenka");
  // A new document under encoding 2 takes TSCu_Serenka at 10 points.
  EXPECT_EQ(form->document()->document()->defaultFont().pointSize(), 10);
  // Unicode has no name of its own: the previous one stays; the desktop's font serves.
  form->SetEncoding(6);
  // Encoding 6 has no name, so the label keeps the previous one.
  EXPECT_EQ(StatusName(*form), "Character Set : TSCII");
  nextFile = Path("plain.txt");
  answers.Answer(MessageAnswer::kYes);
  form->FileSaveAs();
  // After saving as plain text under encoding 6, the plain-mode font is not the one encoding 2
  // would give, since encoding 6 names no fonts.
  EXPECT_NE(form->document()->document()->defaultFont().family(), "TSCu_Orvella");
}

// The bound GetCharSet reports whatever this holds, so the test changes the engine's encoding by
// assigning it.
int32_t engineCharSet = 1;
int32_t GetCharSet() { return engineCharSet; }

TEST_F(QeditFormTest, TheStatusFollowsTheEngineWhenTheWindowIsResized) {
  ui::EngineLink engine;
  // The resolver gives only "GetCharSet" an address and null for any other name, so that is the
  // one engine entry the form can reach.
  engine.Bind([](const char* name) -> void* {
    return std::string_view(name) == "GetCharSet" ? reinterpret_cast<void*>(&GetCharSet) : nullptr;
  });
  engineCharSet = 1;
  TQeditForm form(program(), &engine);
  form.show();
  QApplication::processEvents();
  EXPECT_EQ(StatusName(form), "Character Set : Tavel");
  form.FileNew();
  EXPECT_EQ(form.document()->document()->defaultFont().family(), "Serenka");
  engineCharSet = 2;
  // No SetEncoding is called. After the resize, the status shows the engine's new encoding.
  form.resize(form.width() + 20, form.height());
  QApplication::processEvents();
  EXPECT_EQ(StatusName(form), "Character Set : TSCII");
  EXPECT_EQ(form.encodingCommand(), 49202);
  // The open document keeps its font; the next one takes the engine's.
  EXPECT_EQ(form.document()->document()->defaultFont().family(), "Serenka");
  // As with SetEncoding, only the next document takes the engine's new font.
  form.FileNew();
  EXPECT_EQ(form.document()->document()->defaultFont().family(), "TSCu_Serenka");
}

TEST_F(QeditFormTest, PastingBringsTextOnly) {
  auto form = MakeForm();
  // The clipboard takes ownership of the mime data, hence the plain new without a delete.
  auto* mime = new QMimeData;
  mime->setHtml("<b>bold</b>");
  mime->setText("bold");
  QApplication::clipboard()->setMimeData(mime);
  form->document()->paste();
  EXPECT_EQ(form->document()->toPlainText(), "bold");
  QTextCursor at(form->document()->document());
  at.setPosition(2);
  // The HTML form offered bold, but the pasted text is not bold, so only the plain text was
  // inserted.
  EXPECT_NE(at.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(QeditFormTest, RulerDropSetsTheParagraphsIndents) {
  auto form = MakeForm();
  form->resize(700, 500);
  Type(*form, "para");
  TRuler* ruler = form->ruler();
  ruler->resize(600, ruler->height());
  // The block format below holds 48, which is 36 points at the 4/3 pixels per point that the ruler
  // formulas use.
  ruler->Drag(TRuler::kLeft, 5, 6 + 48);  // half an inch: 36 points
  const QTextBlockFormat block = form->document()->textCursor().blockFormat();
  // A text indent of -48 with a left margin of 48 moves the other lines while the first line stays
  // where it was.
  EXPECT_DOUBLE_EQ(block.leftMargin(), 48);
  EXPECT_DOUBLE_EQ(block.textIndent(), -48);
  EXPECT_EQ(ruler->indents().left, 36);
  // The first line's marker follows it onto the page.
  ruler->Drag(TRuler::kFirst, 5, 6 + 48);
  // The first-line marker dropped at the same place cancels the hanging indent, leaving a text
  // indent of 0.
  const QTextBlockFormat both = form->document()->textCursor().blockFormat();
  EXPECT_DOUBLE_EQ(both.leftMargin(), 48);
  EXPECT_DOUBLE_EQ(both.textIndent(), 0);
}

TEST_F(QeditFormTest, ControlPanelStartedWhenAbsent) {
  auto form = MakeForm();
  // The test has no control panel beside it: the failure is told, and the editor runs on.
  answers.Answer(MessageAnswer::kOk);
  // With no control panel found, one message titled "GetLastError" is shown, and nothing is
  // started on the test desktop.
  form->StartControlPanel();
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].title, "GetLastError");
  // The desktop's started list is empty, so the failure was not followed by a launch of any
  // program.
  EXPECT_TRUE(desktop->started.empty());
}

TEST_F(QeditFormTest, HelpAndAbout) {
  auto form = MakeForm();
  form->HelpContents();
  ASSERT_EQ(desktop->opened.size(), 1u);
  // HelpContents opens exactly one file through the desktop, ending in the help page's name.
  EXPECT_TRUE(desktop->opened[0].ends_with("qsg_qedit.htm"));
  answers.Answer(MessageAnswer::kOk);
  form->HelpAbout();
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_TRUE(answers.asked[0].text.starts_with("Quorel Editor\nVersion "));
}

}  // namespace
}  // namespace tavel::editor
