// The kit on Qt's offscreen platform, through the kit's test window where a window would
// use it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/charset.h"
#include "panel/fonts/font_pack.h"
#include "ui/about_box.h"
#include "ui/build_version.h"
#include "ui/composer_input.h"
#include "ui/core/encoding_fonts.h"
#include "ui/core/tamil_text.h"
#include "ui/core/version_texts.h"
#include "ui/fonts.h"
#include "platform/testing/testing.h"
#include "ui/testing/window_test.h"
#include "ui/tests/kit_test_form.h"
#include "ui/text8.h"

namespace tavel::ui {
namespace {

using testing::Find;
using testing::StoredSettings;

// Adds nothing to the window-test base; the tests use its program(), its recorded answers and its
// desktop, which records what was opened or started.
class KitTest : public testing::WindowTest {};

// Builds the 224 bytes from 0x20 through 0xFF in order, so one round trip covers every byte above
// the control range, including 0x7F and 0x80 to 0x9F.
std::string EveryPrintableByte() {
  std::string bytes;
  for (int b = 0x20; b <= 0xFF; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

// Both variables are read back from the process environment, so they must already be set once the
// fixture's program exists, and each must equal the matching folder the program reports.
TEST_F(KitTest, StartSetsTheFoldersForTheProgramsItStarts) {
  const char* tavelHome = std::getenv("TAVEL_HOME");
  const char* userHome = std::getenv("USER_HOME");
  ASSERT_NE(tavelHome, nullptr);
  ASSERT_NE(userHome, nullptr);
  EXPECT_EQ(tavelHome, program().tavelHome());
  EXPECT_EQ(userHome, program().userHome());
  // The user's data folder of the suite, inside this test's own home, made at start.
  EXPECT_TRUE(std::filesystem::is_directory(userHome));
  // Whatever its parent folder, the user's folder must be named Quorel.
  EXPECT_EQ(program().userHome().filename(), "Quorel");
  EXPECT_EQ(QApplication::applicationName(), "TavelWindowTest");
  // gtest streams the message only when the expectation fails, that is when the list is not empty,
  // so front() is never called on an empty list.
  EXPECT_TRUE(program().problems().empty()) << program().problems().front();
}

TEST_F(KitTest, EightBitFieldsGiveBackEveryByteTheyWereGiven) {
  const std::string all = EveryPrintableByte();
  QLineEdit line;
  QTextEdit memo;
  // Runs over every integer from kTavel to kQuorel6 and checks both field kinds with the same
  // bytes in each encoding.
  for (int e = engine::kTavel; e <= engine::kQuorel6; ++e) {
    SetEncodedText(&line, all, e);
    EXPECT_EQ(EncodedText(&line, e), all) << e;
    // A memo also keeps its line breaks, and no-break spaces stay A0.
    const std::string lines = all + "\n" + all + "\n\xA0";
    SetEncodedText(&memo, lines, e);
    EXPECT_EQ(EncodedText(&memo, e), lines) << e;
  }
}

TEST_F(KitTest, EachEightBitEncodingIsShownInItsOwnGeneratedFont) {
  // Start-up must have loaded the fonts itself (fromSession false), added at least one and
  // reported no error.
  EXPECT_FALSE(program().fonts().fromSession);
  EXPECT_GT(program().fonts().added, 0);
  EXPECT_TRUE(program().fonts().errors.empty());
  for (int e = engine::kTavel; e <= engine::kQuorel6; ++e) {
    const std::string family(EightBitFamily(e));
    // QFontInfo reports the family Qt actually resolved, so this fails if another font was
    // substituted for the requested 8-bit family.
    EXPECT_EQ(QFontInfo(FontForEncoding(e)).family().toStdString(), family) << e;
  }
  TKitTestForm form(program().settings());
  // The test form's TSCII field must resolve to the TSCu_Serenka family.
  EXPECT_EQ(QFontInfo(form.field(engine::kTscii)->font()).family(), "TSCu_Serenka");
}

TEST_F(KitTest, DamagedFontPacksAreReportedAndTheRestLoads) {
  tavel::testing::TempDir scratch;
  // Reads a real TrueType file from the system's DejaVu folder; the assertion below stops the test
  // when that file is absent.
  std::ifstream dejavu("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  const std::string font((std::istreambuf_iterator<char>(dejavu)), {});
  ASSERT_FALSE(font.empty());
  const auto write = [&](const char* name, const std::string& bytes) {
    // Writes each pack into the scratch folder; the a_, b_ and c_ prefixes match the order in
    // which the errors are expected.
    std::ofstream(scratch.path() / name, std::ios::binary) << bytes;
  };
  write("a_good.fpk", *fonts::WriteFontPack("good", "", {{"DejaVu.ttf", font}}));
  // A pack that is itself well formed but whose only entry is not font data.
  write("b_garbage.fpk", *fonts::WriteFontPack("garbage", "", {{"x.ttf", "not a font at all"}}));
  const std::string cut = *fonts::WriteFontPack("cut", "", {{"y.ttf", font}});
  // Keeps only the first half of a valid pack's bytes, so the pack itself cannot be read.
  write("c_cut.fpk", cut.substr(0, cut.size() / 2));

  // Clears the registered application fonts, so that loaded.added counts only what this folder
  // adds.
  QFontDatabase::removeAllApplicationFonts();
  const SuiteFonts loaded = LoadSuiteFonts(scratch.path());
  EXPECT_EQ(loaded.added, 1);
  ASSERT_EQ(loaded.errors.size(), 2u);
  EXPECT_EQ(loaded.errors[0], "b_garbage.fpk: x.ttf: not a font");
  // rfind from position 0 is a prefix test: it yields 0 only when the error begins with the pack's
  // name and that text.
  EXPECT_EQ(loaded.errors[1].rfind("c_cut.fpk: Quorel Font Error", 0), 0u) << loaded.errors[1];

  // The suite's own packs again, for the other tests.
  QFontDatabase::removeAllApplicationFonts();
  // Reloads the suite's packs after the clearing, because the other tests expect the suite fonts
  // to be present.
  EXPECT_GT(LoadSuiteFonts(program().tavelHome()).added, 0);
}

TEST_F(KitTest, AnsweredQuestionDecidesWhatTheWindowDoes) {
  TKitTestForm form(program().settings());
  QLineEdit* tavel = Find<QLineEdit>(&form, "edTavel");
  // Each answer is queued before its click: only No clears the Tavel field, while Yes and Cancel
  // leave its text as it was.
  for (MessageAnswer answer : {MessageAnswer::kYes, MessageAnswer::kCancel, MessageAnswer::kNo}) {
    const QString before = tavel->text();
    answers.Answer(answer);
    Find<QPushButton>(&form, "btnAsk")->click();
    EXPECT_EQ(tavel->text(), answer == MessageAnswer::kNo ? QString() : before);
  }
  // Three clicks record three questions; the first must offer Yes, No and Cancel with a question
  // icon.
  ASSERT_EQ(answers.asked.size(), 3u);
  EXPECT_EQ(answers.asked[0].buttons, MessageButtons::kYesNoCancel);
  EXPECT_EQ(answers.asked[0].icon, MessageIcon::kQuestion);
}

TEST_F(KitTest, TamilTypedIntoAnEightBitFieldIsStoredAsItsBytes) {
  TKitTestForm form(program().settings());
  QLineEdit* tavel = Find<QLineEdit>(&form, "edTavel");
  const std::string name = *Utf8ToTamil("கொடை வள்ளல்", engine::kTavel);
  SetEncodedText(tavel, name, engine::kTavel);
  // end(false) moves the caret to the end without selecting, so the typed " ok" is appended.
  tavel->end(false);
  QTest::keyClicks(tavel, " ok");
  Find<QPushButton>(&form, "btnSave")->click();
  // Saving stores the field's bytes, the converted Tamil followed by the typed ASCII, and Caption
  // turns those bytes back into the UTF-8 phrase.
  EXPECT_EQ(StoredSettings().NameTamil, name + " ok");
  EXPECT_EQ(Caption(StoredSettings().NameTamil), "கொடை வள்ளல் ok");
}

TEST_F(KitTest, MissingCompanionOffersTheDownloadPage) {
  TKitTestForm form(program().settings());
  // No to the not-installed question opens nothing; Yes opens only the download page, and neither
  // answer starts a program.
  answers.Answer(MessageAnswer::kNo);
  Find<QPushButton>(&form, "btnEditor")->click();
  EXPECT_TRUE(desktop->opened.empty());
  answers.Answer(MessageAnswer::kYes);
  Find<QPushButton>(&form, "btnEditor")->click();
  EXPECT_EQ(desktop->opened, std::vector<std::string>{TAVEL_DOWNLOAD_PAGE});
  EXPECT_TRUE(desktop->started.empty());
  ASSERT_EQ(answers.asked.size(), 2u);
  EXPECT_EQ(answers.asked[0].title, "Quorel Tavel Plugins not installed");
  EXPECT_NE(answers.asked[0].text.find("quoreleditor is not installed"), std::string::npos);
}

TEST_F(KitTest, AboutBoxShowsBothVersionLinesAndItsLinksOpenFromTheKeyboard) {
  AboutBox box({"About Tavel kit", "Tavel kit", *Utf8ToTamil("தமிழ்", engine::kTavel)});
  EXPECT_EQ(Find<QLabel>(&box, "lblTamil")->text(), "தமிழ்");
  // The labels must equal the texts that ProgramVersionLine and EngineVersionLine make from
  // BuildVersion().
  EXPECT_EQ(Find<QLabel>(&box, "lblVersion")->text().toStdString(), ProgramVersionLine(BuildVersion()));
  EXPECT_EQ(Find<QLabel>(&box, "lblDllVersion")->text().toStdString(), EngineVersionLine(BuildVersion()));
  box.show();
  box.activateWindow();
  // Key events follow the focus only in an active window, so the test stops here if activation
  // fails.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
  // Tab from Ok goes round to the first link.
  Find<QPushButton>(&box, "btnOk")->setFocus();
  // Sends Tab to whichever widget holds the focus, which is the Ok button just focused.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QLabel* site = Find<QLabel>(&box, "lblWebSite");
  // On failure, prints the object name of the widget that took the focus instead.
  ASSERT_EQ(QApplication::focusWidget(), site) << QApplication::focusWidget()->objectName().toStdString();
  // Return on the focused link must open the maker's site through the desktop.
  QTest::keyClick(site, Qt::Key_Return);
  EXPECT_EQ(desktop->opened, std::vector<std::string>{TAVEL_MAKER_SITE});
  // Space presses the Ok button, and the box must be hidden afterwards.
  QTest::keyClick(Find<QPushButton>(&box, "btnOk"), Qt::Key_Space);
  EXPECT_FALSE(box.isVisible());
}

TEST_F(KitTest, SplashAboutBoxHasNoOkAndClosesItself) {
  // The QPointer becomes null once the box is deleted, which is how the test sees the box free
  // itself within kSplashMs plus five seconds.
  QPointer<AboutBox> box = new AboutBox({"About", "Tavel kit", ""});
  box->ShowAsSplash();
  // As a splash the Ok button exists but is hidden, and with an empty Tamil text no lblTamil label
  // exists at all.
  EXPECT_FALSE(Find<QPushButton>(box, "btnOk")->isVisible());
  EXPECT_EQ(box->findChild<QLabel*>("lblTamil"), nullptr);
  // Closing frees it.
  QTRY_VERIFY_WITH_TIMEOUT(box.isNull(), AboutBox::kSplashMs + 5000);
}

TEST_F(KitTest, ComposerInputRewritesExactlyWhatTheComposerSays) {
  struct Case {
    int encoding;
    int layout;
    const char* before;  // already in the field, left of the caret
    const char* keys;
    const char* after;   // UTF-8 Tamil
  };
  // Each case gives the encoding and layout, the text already left of the caret, the keys typed
  // and the whole field expected afterwards, as UTF-8.
  const Case cases[] = {
      {engine::kUnicodeTamil, engine::kLayoutTavel, "", "vaNakkam", "வணக்கம்"},
      // Erasing counts characters, not the letters a caret would skip: the x stays.
      {engine::kUnicodeTamil, engine::kLayoutTavel, "x", "kokai", "xகொகை"},
      {engine::kUnicodeTamil, engine::kLayoutTamil99, "ab ", "vphhkf", "ab வணக்கம்"},
      {engine::kTscii, engine::kLayoutTavel, "", "thamiz", "தமிழ்"},
      {engine::kTavel, engine::kLayoutTavel, "", "koodai", "கோடை"},
  };
  for (const Case& c : cases) {
    // One composer per case is attached to both the line and the memo.
    ComposerInput composer(c.encoding, c.layout);
    QLineEdit line;
    QTextEdit memo;
    composer.Attach(&line);
    composer.Attach(&memo);
    // The prefix is converted into the case's encoding, so it sits in the field as real text of
    // that encoding.
    const std::string before = *Utf8ToTamil(c.before, c.encoding);
    SetEncodedText(&line, before, c.encoding);
    line.end(false);
    QTest::keyClicks(&line, c.keys);
    // Comparing after converting back to UTF-8 lets one expected string serve every encoding.
    EXPECT_EQ(TamilToUtf8(EncodedText(&line, c.encoding), c.encoding), c.after) << c.keys;

    // In the memo the prefix follows a first line, which the rewrite must leave untouched.
    SetEncodedText(&memo, "line one\n" + before, c.encoding);
    memo.moveCursor(QTextCursor::End);
    QTest::keyClicks(&memo, c.keys);
    EXPECT_EQ(TamilToUtf8(EncodedText(&memo, c.encoding), c.encoding), std::string("line one\n") + c.after)
        << c.keys;
  }
}

TEST_F(KitTest, ComposerInputStartsAfreshWhenTheCaretMovesOrItIsSwitchedOff) {
  ComposerInput composer(engine::kUnicodeTamil, engine::kLayoutTavel);
  QLineEdit line;
  composer.Attach(&line);
  QTest::keyClicks(&line, "k");
  // Left and then End move the caret away and back, so the next key starts afresh instead of
  // joining k: க் stays and a becomes a standalone அ.
  QTest::keyClick(&line, Qt::Key_Left);
  QTest::keyClick(&line, Qt::Key_End);
  QTest::keyClicks(&line, "a");  // a vowel of its own, not க's
  EXPECT_EQ(line.text(), "க்அ");

  // While switched off, keys reach the field unchanged as Latin letters.
  composer.SetActive(false);
  QTest::keyClicks(&line, "ka");
  EXPECT_EQ(line.text(), "க்அka");
  composer.SetActive(true);
  // A selection is replaced by what the key types.
  line.selectAll();
  // With all text selected, m and then a replace the selection with ம, and the a becomes ம's own
  // vowel.
  QTest::keyClicks(&line, "ma");
  EXPECT_EQ(line.text(), "ம");
  // Chords are the field's own: Ctrl+A selects, it types nothing.
  QTest::keyClick(&line, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(line.selectedText(), "ம");
}

}  // namespace
}  // namespace tavel::ui
