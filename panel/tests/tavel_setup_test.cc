/*
 * Qt widget tests of the TTavelSetup window and its selection commands, run on the WindowTest
 * fixture. The fixture supplies stored settings, scripted message-box answers (answers) and a
 * recorded desktop whose `started` lists launched programs. The engine is replaced by four local
 * functions bound by name into an EngineLink. Those functions record the layout and encoding in
 * globals, so a test reads engineLayout and engineEncoding to see what the window sent. Open()
 * builds a window over the test data directory and a temp home, then opens the setup page.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <cstring>

#include "panel/ui/tavel_setup.h"
#include "panel/ui/tconv_form.h"
#include "platform/registry/registry.h"
#include "platform/testing/testing.h"
#include "settings/names.h"
#include "tavel/files.h"
#include "engine/charset.h"
#include "matrix/encoding_table.h"
#include "ui/core/engine_link.h"
#include "ui/core/tamil_text.h"
#include "ui/text8.h"
#include "ui/testing/window_test.h"

namespace tavel::panel {
namespace {

using ui::MessageAnswer;
using ui::testing::Find;
using ui::testing::StoredSettings;

// The engine's setters as the window calls them.
int engineLayout = -1;
// The setters store their value and report success with 1. The getters return the stored value, so
// the window reads back what it last set.
int engineEncoding = -1;
uint8_t SetKbdType(int32_t layout) { engineLayout = layout; return 1; }
uint8_t SetCharSet(int32_t encoding) { engineEncoding = encoding; return 1; }
int32_t GetKbdType() { return engineLayout; }
int32_t GetCharSet() { return engineEncoding; }

class TavelSetupTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The lookup answers only these four names and returns nullptr for any other.
    engine.Bind([](const char* name) -> void* {
      if (std::strcmp(name, "SetKbdType") == 0) return reinterpret_cast<void*>(&SetKbdType);
      if (std::strcmp(name, "SetCharSet") == 0) return reinterpret_cast<void*>(&SetCharSet);
      if (std::strcmp(name, "GetKbdType") == 0) return reinterpret_cast<void*>(&GetKbdType);
      if (std::strcmp(name, "GetCharSet") == 0) return reinterpret_cast<void*>(&GetCharSet);
      return nullptr;
    });
    // The globals are reset so that one test's values do not carry over into the next.
    engineLayout = engineEncoding = -1;
    settings = StoredSettings();
  }

  std::unique_ptr<TTavelSetup> Open() {
    // The homes are the shared test data directory and a fresh temp home, so each test's files
    // stay in its own directory.
    auto window = std::make_unique<TTavelSetup>(settings, TTavelSetup::Homes{TAVEL_TEST_DATA_DIR, home.path()}, &engine);
    window->OpenSetup();
    return window;
  }

  ui::EngineLink engine;
  TAVELINI settings;
  tavel::testing::TempDir home;
};

// Each pass opens a new window, picks a list position and presses Ok. Ok stores the encoding
// number, pushes it to the engine and stays on the setup page. Positions 7 and 8 show the swap:
// they store 9 and 8.
TEST_F(TavelSetupTest, EncodingListStoresMalayalamAsNineAndTeluguAsEight) {
  for (const auto& [position, encoding] : {std::pair{7, 9}, std::pair{8, 8}, std::pair{5, 6}}) {
    auto window = Open();
    Find<QComboBox>(window.get(), "lbCharSet")->setCurrentIndex(position);
    Find<QPushButton>(window.get(), "btnOk")->click();
    EXPECT_EQ(StoredSettings().CharSet, encoding) << position;
    EXPECT_EQ(engineEncoding, encoding) << "the engine follows at once";
    EXPECT_EQ(window->page(), Page::kSetup) << "Ok stays on the page";
  }
}

// Stored CharSet 6 and KbdType 1 select their combo entries, and ShowSplash false checks the hide
// box. Setting these on open must not count as an edit.
TEST_F(TavelSetupTest, OpeningTheSetupSelectsTheStoredChoices) {
  settings.CharSet = 6;
  settings.KbdType = 1;
  settings.ShowSplash = false;
  auto window = Open();
  EXPECT_EQ(Find<QComboBox>(window.get(), "lbCharSet")->currentText(), "Unicode Tamil Character Set");
  EXPECT_EQ(Find<QComboBox>(window.get(), "lbKeyboard")->currentText(), "Tamil99 Keyboard");
  EXPECT_TRUE(Find<QCheckBox>(window.get(), "cbHideSplash")->isChecked());
  EXPECT_FALSE(window->modified());
}

// Each pass restores the stored name, retypes it, scripts the answer and then calls ShowAbout. No
// keeps "Old Name" and Yes stores "New Name". Either way the page collapses and exactly one
// question is asked.
TEST_F(TavelSetupTest, AboutAfterAnEditAsksToSave) {
  settings.NameEnglish = "Old Name";
  ASSERT_TRUE(settings.Save());
  for (const auto& [answer, stored] : {std::pair{MessageAnswer::kNo, "Old Name"}, std::pair{MessageAnswer::kYes, "New Name"}}) {
    settings.NameEnglish = "Old Name";
    ASSERT_TRUE(settings.Save());
    auto window = Open();
    auto* name = Find<QLineEdit>(window.get(), "edNameEnglish");
    name->clear();
    QTest::keyClicks(name, "New Name");
    EXPECT_TRUE(window->modified());
    // The edit itself already stores rlf, before any save question.
    EXPECT_TRUE(StoredSettings().rlf) << "an edit saves at once with rlf";
    answers.Answer(answer);
    const size_t before = answers.asked.size();
    window->ShowAbout();
    ASSERT_EQ(answers.asked.size(), before + 1);
    EXPECT_EQ(answers.asked.back().text, "Do you want to save your Setup ?");
    EXPECT_EQ(answers.asked.back().title, "Tavel Setup");
    EXPECT_EQ(StoredSettings().NameEnglish, stored);
    EXPECT_EQ(window->page(), Page::kCollapsed);
    // About boxes are closed so they do not pile up across the two passes.
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->objectName() == "AboutBox") top->close();
    }
  }
}

// Cancel collapses the page without a question, and the stored name stays unchanged.
TEST_F(TavelSetupTest, CancelDropsTheEditsWithoutAsking) {
  settings.NameEnglish = "Kept";
  auto window = Open();
  QTest::keyClicks(Find<QLineEdit>(window.get(), "edNameEnglish"), "x");
  Find<QPushButton>(window.get(), "btnCancel")->click();
  EXPECT_TRUE(answers.asked.empty());
  EXPECT_EQ(window->page(), Page::kCollapsed);
  EXPECT_EQ(StoredSettings().NameEnglish, "Kept");
}

// "101111" leaves only row 1 blank in column 1. Space on row 1 sets it to "Yes". Two clicks on row
// 3 toggle it off and back on. A click in column 0 changes nothing. Ok then shows the restart
// message and stores "111111".
TEST_F(TavelSetupTest, FontGridTogglesAndStoresWithTheRestartMessage) {
  settings.fLoadEncodings = "101111";
  auto window = Open();
  Find<QPushButton>(window.get(), "btnSelectFonts")->click();
  ASSERT_EQ(window->page(), Page::kFonts);
  auto* grid = Find<QTableWidget>(window.get(), "sgFonts");
  for (int row = 0; row < 6; ++row) EXPECT_EQ(grid->item(row, 1)->text(), row == 1 ? "" : "Yes") << row;
  // Space on the current cell, then a click back and forth on the second row.
  grid->setCurrentCell(1, 1);
  QTest::keyClick(grid, Qt::Key_Space);
  EXPECT_EQ(grid->item(1, 1)->text(), "Yes");
  emit grid->cellClicked(3, 1);
  emit grid->cellClicked(3, 1);
  emit grid->cellClicked(2, 0);  // the names column does not toggle
  EXPECT_TRUE(window->modified());
  answers.Answer(MessageAnswer::kOk);
  Find<QPushButton>(window.get(), "btnOk")->click();
  ASSERT_FALSE(answers.asked.empty());
  EXPECT_EQ(answers.asked.back().text, "Changes will take effect the next time Tavel starts");
  EXPECT_EQ(StoredSettings().fLoadEncodings, "111111");
  EXPECT_TRUE(StoredSettings().rlf);
  EXPECT_EQ(window->page(), Page::kSetup);
}

// Collects the text and checked state of the menu's top-level actions only; submenus are not
// descended.
std::vector<std::pair<QString, bool>> Items(QMenu* menu) {
  std::vector<std::pair<QString, bool>> items;
  for (QAction* a : menu->actions()) items.emplace_back(a->text(), a->isChecked());
  return items;
}

// The kiosk flag is written after the window opens, and each TrayMenu call gives a different menu.
// This shows the flag is read whenever the menu is built. In kiosk mode only the two keyboards are
// listed, with the engine's layout 1 checked.
TEST_F(TavelSetupTest, KioskTrayMenuHasOnlyTheTwoKeyboards) {
  settings.KbdType = 1;
  ASSERT_TRUE(settings.Save());
  engineLayout = 1;
  auto window = Open();
  auto registry = registry::Registry::Open(registry::Root::CurrentUser);
  ASSERT_TRUE(registry.WriteBool(kSettingsKey, setting::kKiosk, true));
  EXPECT_EQ(Items(window->TrayMenu()), (std::vector<std::pair<QString, bool>>{{"&Tavel Keyboard", false},
                                                                              {"Tamil9&9 Keyboard", true}}));
  ASSERT_TRUE(registry.WriteBool(kSettingsKey, setting::kKiosk, false));
  QMenu* full = window->TrayMenu();
  ASSERT_EQ(full->actions().size(), 12);
  EXPECT_EQ(full->actions().front()->text(), "Tavel Setup");
  EXPECT_EQ(full->actions().back()->text(), "Quit Tavel");
  // A menu command reaches the engine.
  full->actions().at(7)->menu()->actions().at(4)->trigger();
  EXPECT_EQ(engineLayout, 4);
}

TEST_F(TavelSetupTest, InsertTextPutsTheFileOfTheLineOnTheClipboard) {
  home.Write("tavel_insert.mnu", "one.txt First\r\ntwo.txt Second\r\nthree.txt Third\r\n");
  home.Write("three.txt", "\xB0\xA1 third");
  home.Write("two.txt", "second");
  auto window = Open();
  window->Command(49402, 0);
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromLatin1("\xB0\xA1 third"));
}

TEST_F(TavelSetupTest, WorkFileIsConvertedInPlace) {
  tavel::testing::TempDir temp;
  // TMPDIR is pointed at the temp directory, where the window finds the work file mailer_s.
  setenv("TMPDIR", temp.path().c_str(), 1);
  temp.Write("mailer_s", *ui::Utf8ToTamil("தமிழ் மொழி", engine::kTavel));
  auto window = Open();
  window->Command(49009, 49202);  // Tavel to TSCII 1.7
  const std::string tscii = temp.Read("mailer_s");
  // Tavel to TSCII 1.7 and back to Unicode must give the original text. The TSCII bytes are kept
  // only to explain a failure.
  window->Command(49011, 49202);  // back from TSCII 1.7 to Unicode
  EXPECT_EQ(temp.Read("mailer_s"), "தமிழ் மொழி") << "TSCII: " << tscii;
  window->Command(49012, 49206);
  const std::string romanised = temp.Read("mailer_s");
  EXPECT_NE(romanised, "தமிழ்");
  EXPECT_FALSE(romanised.empty());
  // An unknown encoding leaves the file alone.
  window->Command(49012, 4321);
  EXPECT_EQ(temp.Read("mailer_s"), romanised);
  unsetenv("TMPDIR");
}

// 10007 asks before quitting. No keeps the window visible, and Yes hides it.
TEST_F(TavelSetupTest, QuitAsksAndNoKeepsTheWindow) {
  auto window = Open();
  answers.Answer(MessageAnswer::kNo);
  window->Command(10007, 0);
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].text,
            "Please ensure you have quit all other applications before you quit Tavel.  Are you sure you want to "
            "quit Tavel now?");
  EXPECT_TRUE(window->isVisible());
  answers.Answer(MessageAnswer::kYes);
  window->Command(10007, 0);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(TavelSetupTest, MissingCompanionAsksAboutTheDownload) {
  auto window = Open();
  answers.Answer(MessageAnswer::kNo);
  // 10005 - 3 is 10002, which ClassifyCommand maps to starting kEditorProgram. That program is not
  // found here, so the window asks about the download. Answered No, it starts nothing.
  window->Command(10005 - 3, 0);  // the rich text editor, not beside the test
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].title, "Quorel Tavel Plugins not installed");
  EXPECT_TRUE(desktop->started.empty());
}

}  // namespace
}  // namespace tavel::panel

namespace tavel::panel {
namespace {

// Reuses the setup fixture, with its stub engine, answers and temp home.
class SelectionCommandTest : public TavelSetupTest {};

// Check selection always returns false and only reports. Tavel bytes, Unicode text and an empty
// selection each give their own message. The clipboard is filled first, as a user's clipboard
// would be.
TEST_F(SelectionCommandTest, CheckSelectionNamesTheEncoding) {
  auto window = Open();
  const struct {
    QString text;
    const char* said;
  } cases[] = {
      {ui::EightBitToQString(*ui::Utf8ToTamil("தமிழ் மொழி எழுத்து", engine::kTavel)),
       "Selected text appears to be in Tavel encoding"},
      {QString::fromUtf8("தமிழ் மொழி எழுத்து"), "Selected text appears to be in Unicode"},
      {QString(), "No Selection Available !"},
  };
  QApplication::clipboard()->setText("the user's");
  for (const auto& c : cases) {
    answers.Answer(MessageAnswer::kOk);
    EXPECT_FALSE(window->RunSelectionCommand(49007, c.text));
    ASSERT_FALSE(answers.asked.empty());
    EXPECT_EQ(answers.asked.back().text, c.said);
  }
}

TEST_F(SelectionCommandTest, WrapAndConvertPutTheResultOnTheClipboard) {
  auto window = Open();
  std::string line;
  // Twenty words "word0 " to "word19 " make a 130-character line. word0 to word9 alone take
  // exactly 60 characters.
  for (int i = 0; i < 20; ++i) line += "word" + std::to_string(i) + " ";
  ASSERT_TRUE(window->RunSelectionCommand(49003, QString::fromStdString(line)));
  const QStringList lines = QApplication::clipboard()->text().split('\n');
  ASSERT_GE(lines.size(), 2);
  EXPECT_GT(lines[0].size(), 59);
  // The wrap breaks at the first blank after 60 characters, so the first line ends just past word9
  // and stays within 70.
  EXPECT_LE(lines[0].size(), 70) << "breaks at the first blank after 60 characters";

  // Tavel text to Unicode (49304) and back to Tavel (49300).
  const std::string tavel = *ui::Utf8ToTamil("தமிழ் மொழி", engine::kTavel);
  // 49304 and 49300 convert the selection in opposite directions, so the round trip gives the
  // Tavel bytes back. Neither asks anything.
  ASSERT_TRUE(window->RunSelectionCommand(49304, ui::EightBitToQString(tavel)));
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("தமிழ் மொழி"));
  ASSERT_TRUE(window->RunSelectionCommand(49300, QString::fromUtf8("தமிழ் மொழி")));
  EXPECT_EQ(QApplication::clipboard()->text(), ui::EightBitToQString(tavel));
  EXPECT_TRUE(answers.asked.empty());
}

// 49305 opens a TConvForm whose source is the selection, so the file name is read-only and the
// file button disabled. Once Unicode is chosen as the target, Convert runs and the dialog deletes
// itself, which the QPointer sees as null. The result is on the clipboard, and the work files in
// home are gone.
TEST_F(SelectionCommandTest, OtherConvertsThroughTheDialogAndPastes) {
  auto window = Open();
  const std::string tavel = *ui::Utf8ToTamil("தமிழ் மொழி", engine::kTavel);
  ASSERT_TRUE(window->RunSelectionCommand(49305, ui::EightBitToQString(tavel)));
  TConvForm* form = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* f = qobject_cast<TConvForm*>(top)) form = f;
  }
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(Find<QLineEdit>(form, "SrcFileName")->isReadOnly());
  EXPECT_FALSE(Find<QPushButton>(form, "SrcFileButton")->isEnabled());
  form->ShowDetectedEncoding(ConverterId::kTargetUnicode, "dst");
  QPointer<TConvForm> alive(form);
  QSignalSpy ended(form, &TConvForm::finished);
  Find<QPushButton>(form, "CnvConvert")->click();
  // The finished signal may already have fired during click(), so the count is checked before
  // waiting.
  ASSERT_TRUE(ended.count() > 0 || ended.wait(20000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); })) << "the dialog closes itself";
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("தமிழ் மொழி"));
  EXPECT_FALSE(std::filesystem::exists(home / "selection_o")) << "work files removed";
  EXPECT_FALSE(std::filesystem::exists(home / "selection_t"));
}

// The dictionary plug-in is not shipped: the look-up says where it was looked for and starts
// nothing; once the user puts a plug-in there, it gets the encoding and the word.
TEST_F(SelectionCommandTest, LookupWordNeedsTheDictionaryPlugin) {
  // The plug-in path points at a file that does not exist yet in the temp home.
  settings.VellumEXE = (home.path() / "dictionary").string();
  auto window = Open();
  const QString word = QString::fromUtf8("தமிழ்");
  answers.Answer(MessageAnswer::kOk);
  // Look-up returns false in both cases. It only reports or starts the plug-in.
  EXPECT_FALSE(window->RunSelectionCommand(49002, word));
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].text, "Vellum PlugIn (" + settings.VellumEXE +
                                       ") cannot be found. No dictionary available to look up word.\n"
                                       "You can download it from the Quorel Tavel download page.");
  EXPECT_TRUE(desktop->started.empty());

  // Once any file is at the path, no message appears and the plug-in starts with the Unicode
  // converter number and the word in UTF-8.
  ASSERT_TRUE(WriteFileAtomically(settings.VellumEXE, "#!/bin/sh\n"));
  EXPECT_FALSE(window->RunSelectionCommand(49002, word));
  EXPECT_EQ(answers.asked.size(), 1u) << "no message once the plug-in is there";
  ASSERT_EQ(desktop->started.size(), 1u);
  EXPECT_EQ(desktop->started[0],
            (std::vector<std::string>{settings.VellumEXE, std::to_string(Number(ConverterId::kUnicode)), "தமிழ்"}));
}

// With no selection, check selection reports it, and the clipboard keeps the text set before the
// command.
TEST_F(SelectionCommandTest, NoCopyGivesTheUsersClipboardBack) {
  auto window = Open();
  QApplication::clipboard()->setText("the user's");
  answers.Answer(MessageAnswer::kOk);
  // Offscreen there is no playback and no PRIMARY selection: nothing is taken.
  window->Command(49007, 0);
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].text, "No Selection Available !");
  EXPECT_EQ(QApplication::clipboard()->text(), "the user's");
}

}  // namespace
}  // namespace tavel::panel
