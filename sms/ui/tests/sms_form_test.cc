// The main window offscreen: alignment and the preview, the key pad typing into the
// focused line, the engine coupling, picture mode and the clipboard.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <fstream>

#include "platform/bus/bus.h"
#include "platform/testing/testing.h"
#include "sms/picture/picture_message.h"
#include "tavel/files.h"
#include "sms/ui/phone_preview.h"
#include "sms/ui/sms_form.h"
#include "ui/core/tamil_text.h"
#include "ui/testing/window_test.h"
#include "ui/text8.h"

namespace tavel::sms {
namespace {

using ui::testing::Find;

std::string Tavel(const char* utf8) { return *ui::Utf8ToTamil(utf8, kConsoleEncoding); }

// An engine whose exports are these functions: the encoding and Tamil mode it was left in.
struct FakeEngine {
  // These are plain statics because the functions are handed out as bare function pointers, which
  // cannot capture. Every test shares them, and Bind resets them.
  static inline int32_t encoding = 0;
  static inline bool tamil = false;
  static inline std::vector<int32_t> setEncodings;
  static int32_t GetCharSet() { return encoding; }
  static uint8_t SetCharSet(int32_t e) {
    encoding = e;
    // Records each encoding the window sets and always reports success.
    setEncodings.push_back(e);
    return 1;
  }
  static uint8_t IsTamilMode() { return tamil; }
  static uint8_t ToggleKB() {
    tamil = !tamil;
    // Flips Tamil mode and returns the new state.
    return tamil;
  }
  static void Bind(ui::EngineLink& link, int32_t start) {
    encoding = start, tamil = false, setEncodings.clear();
    // Looks up each export by its exact name, returning a function pointer or null for any other
    // name.
    link.Bind([](const char* name) -> void* {
      const std::string n = name;
      if (n == "GetCharSet") return reinterpret_cast<void*>(&GetCharSet);
      if (n == "SetCharSet") return reinterpret_cast<void*>(&SetCharSet);
      if (n == "isTamilMode") return reinterpret_cast<void*>(&IsTamilMode);
      if (n == "toggleKB") return reinterpret_cast<void*>(&ToggleKB);
      return nullptr;
    });
  }
};

class SmsFormTest : public ui::testing::WindowTest {
 protected:
  // The window shown and active, as the user has it.
  std::unique_ptr<TQuorelSMS> Open(const QStringList& arguments = {}) {
    // `arguments` are passed to the window as its command line.
    auto form = std::make_unique<TQuorelSMS>(program(), engine, arguments);
    form->show();
    // Activating the window runs its activation handling, for example the encoding switch, before
    // the test starts.
    QApplication::setActiveWindow(form.get());
    return form;
  }
  void Focus(QWidget* widget) {
    // Gives focus as a mouse click would, then processes events so the window's focus handlers
    // have run before the caller checks anything.
    widget->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
  }
  QToolButton* Key(TQuorelSMS& form, char key) {
    for (size_t i = 0; i < kKeyPadButtons.size(); ++i) {
      // A key's position in kKeyPadButtons gives its button name. The key at index 0 is "sbKey1".
      // It returns null if the key is not on the pad.
      if (kKeyPadButtons[i].key == key) return Find<QToolButton>(&form, ("sbKey" + std::to_string(i + 1)).c_str());
    }
    return nullptr;
  }

  ui::EngineLink engine;
};

// Every cell of the line's band on the phone's screen against the core's own rendering.
void ExpectPreviewShows(const TQuorelSMS& form, int line, std::string_view text, Alignment alignment) {
  TSMSDisplay expected;
  // Renders the expected line into a fresh display, using the same core routine as the window.
  RenderLine(expected, line, text, alignment);
  int mismatches = 0;
  for (int r = 0; r < TSMSDisplay::kRowsPerLine; ++r) {
    // Each line covers kRowsPerLine display rows. The preview draws display cell (row, c) at pixel
    // (kPreviewLeft + c, kPreviewTop + row).
    const int row = line * TSMSDisplay::kRowsPerLine + r;
    for (int c = 0; c < TSMSDisplay::kWidth; ++c) {
      if (form.preview().Black(kPreviewLeft + c, kPreviewTop + row) != expected.Inked(row, c)) ++mismatches;
    }
  }
  // Counts every mismatched cell, so a failure is reported once with its total.
  EXPECT_EQ(mismatches, 0) << "line " << line << " alignment " << static_cast<int>(alignment);
}

TEST_F(SmsFormTest, AlignmentMenuRedrawsOnlyItsLineOnThePhone) {
  auto form = Open();
  const std::string first = Tavel("வணக்கம்"), second = Tavel("நண்பா");
  ui::SetEncodedText(form->tamilLine(0), first, kConsoleEncoding);
  ui::SetEncodedText(form->tamilLine(1), second, kConsoleEncoding);
  // The second line needs spare columns, or left, center and right alignment would draw it the
  // same way.
  ASSERT_LT(LineColumns(second), 60) << "the sample must leave room to move";

  auto* button = Find<QToolButton>(form.get(), "sbAlignLine2");
  const struct {
    const char* item;
    Alignment alignment;
  } cases[] = {{"Right", Alignment::kRight}, {"Center", Alignment::kCenter}, {"Left", Alignment::kLeft}};
  for (const auto& c : cases) {
    QAction* chosen = nullptr;
    // Picks the menu action by its visible text.
    for (QAction* a : button->menu()->actions()) {
      if (a->text() == c.item) chosen = a;
    }
    ASSERT_NE(chosen, nullptr) << c.item;
    chosen->trigger();
    EXPECT_EQ(form->logic().alignment(1), c.alignment);
    ExpectPreviewShows(*form, 1, second, c.alignment);
    ExpectPreviewShows(*form, 0, first, Alignment::kLeft);
  }
  // Typing after the choice keeps the line where it was put.
  form->SetLineAlignment(1, Alignment::kRight);
  ui::SetEncodedText(form->tamilLine(1), second + "!", kConsoleEncoding);
  ExpectPreviewShows(*form, 1, second + "!", Alignment::kRight);
}

TEST_F(SmsFormTest, KeyPadComposesIntoTheFocusedLineOnly) {
  auto form = Open();
  Focus(Find<QPlainTextEdit>(form.get(), "memEnglish"));
  // With the focus in the English text, a key press types nothing and only sets the status.
  form->KeyPadClick(0);
  EXPECT_EQ(form->statusText(), "Select a Tamil text field to input.");
  EXPECT_TRUE(form->tamilLine(0)->text().isEmpty());

  Focus(form->tamilLine(1));
  // க, then ா joins it, then ம and the pulli (the picture button): "காம்"
  for (char key : {'h', 'q', 'k', 'f'}) QTest::mouseClick(Key(*form, key), Qt::LeftButton);
  const std::string typed = ui::EncodedText(form->tamilLine(1), kConsoleEncoding);
  EXPECT_EQ(typed, Tavel("காம்"));
  EXPECT_TRUE(form->tamilLine(0)->text().isEmpty());
  EXPECT_TRUE(form->tamilLine(1)->hasFocus()) << "the pad must not take the focus";
  ExpectPreviewShows(*form, 1, typed, Alignment::kLeft);

  // A digit passes through unchanged; then the English text takes the focus and the pad
  // stops typing anywhere.
  QTest::mouseClick(Key(*form, '7'), Qt::LeftButton);
  EXPECT_EQ(ui::EncodedText(form->tamilLine(1), kConsoleEncoding), typed + "7");
  Focus(Find<QPlainTextEdit>(form.get(), "memEnglish"));
  Key(*form, 'h')->click();
  EXPECT_EQ(ui::EncodedText(form->tamilLine(1), kConsoleEncoding), typed + "7");
  EXPECT_EQ(form->statusText(), "Select a Tamil text field to input.");
}

TEST_F(SmsFormTest, EncodingIsTheStartOneWheneverTheWindowIsNotActive) {
  // The engine starts with encoding 5 selected.
  FakeEngine::Bind(engine, 5);
  auto form = Open();
  // A second window that can take the activation away from the form.
  QWidget other;
  other.show();
  EXPECT_EQ(FakeEngine::encoding, 1) << "Tavel while the console is active";

  QApplication::setActiveWindow(&other);
  // Losing activation puts back the encoding the engine had at start.
  EXPECT_EQ(FakeEngine::encoding, 5);
  // The user picks another encoding elsewhere; leaving the console again still gives back
  // the encoding of its start, never the one it found on its last activation.
  FakeEngine::encoding = 3;
  QApplication::setActiveWindow(form.get());
  EXPECT_EQ(FakeEngine::encoding, 1);
  QApplication::setActiveWindow(&other);
  EXPECT_EQ(FakeEngine::encoding, 5);

  // Tamil typing follows the focus: on in a Tamil line, off in the English text.
  QApplication::setActiveWindow(form.get());
  // Tamil mode is turned on in a Tamil line and off in the English text.
  Focus(form->tamilLine(0));
  EXPECT_TRUE(FakeEngine::tamil);
  Focus(Find<QPlainTextEdit>(form.get(), "memEnglish"));
  EXPECT_FALSE(FakeEngine::tamil);

  form->close();
  EXPECT_EQ(FakeEngine::encoding, 5) << "closing leaves the start encoding";
}

TEST_F(SmsFormTest, WithoutEngineNothingIsSwitchedAndTheLinesStillCompose) {
  // With no engine bound, the line edits compose "hq" by themselves.
  auto form = Open();  // `engine` is unbound
  EXPECT_FALSE(form->logic().enginePresent());
  Focus(form->tamilLine(0));
  QTest::keyClicks(form->tamilLine(0), "hq");
  EXPECT_EQ(ui::EncodedText(form->tamilLine(0), kConsoleEncoding), Tavel("கா"));
}

TEST_F(SmsFormTest, EnglishTextTurnsBracesIntoParentheses) {
  auto form = Open();
  auto* english = Find<QPlainTextEdit>(form.get(), "memEnglish");
  Focus(english);
  // Typed braces come out as parentheses.
  QTest::keyClicks(english, "a{b}c");
  EXPECT_EQ(english->toPlainText(), "a(b)c");
}

TEST_F(SmsFormTest, CopyPictureGivesTheClipboardThePictureMessage) {
  auto form = Open();
  const std::string text = Tavel("தமிழ்");
  ui::SetEncodedText(form->tamilLine(0), text, kConsoleEncoding);
  form->findChild<QAction*>("mnuCopyPicture")->trigger();
  EXPECT_EQ(form->statusText(), "Picture message copied to clipboard.");
  const QImage copied = QApplication::clipboard()->image();
  // The copied picture must be 72 by 28 pixels.
  ASSERT_EQ(copied.size(), QSize(72, 28));
  const PictureMessage expected = BuildPictureMessage(form->logic().display());
  for (int y = 0; y < 28; ++y) {
    for (int x = 0; x < 72; ++x) {
      // Reads pixel (x, y) from the message bytes. The bits start at byte 62, rows run bottom-up
      // at 12 bytes each, and bit 0x80 >> (x % 8) is the pixel. For example, x = 10, y = 0 gives
      // byte 62 + 27 * 12 + 1 = 387 and mask 0x20. A clear bit is ink.
      const uint8_t byte = expected.bytes[62 + (27 - y) * 12 + x / 8];
      const bool ink = !(byte & (0x80 >> (x % 8)));
      // Dark pixels, those with gray below 128, must match ink exactly.
      ASSERT_EQ(qGray(copied.pixel(x, y)) < 128, ink) << x << "," << y;
    }
  }
}

TEST_F(SmsFormTest, PictureModeShowsThePictureAndNewMessageGivesTheLinesBack) {
  const auto path = program().userHome() / "picture.png";
  QImage picture(80, 30, QImage::Format_RGB32);
  picture.fill(Qt::white);
  picture.setPixel(0, 0, qRgb(0, 0, 0));
  picture.setPixel(71, 27, qRgb(0, 0, 0));
  picture.setPixel(75, 29, qRgb(0, 0, 0));  // outside the 72 x 28 corner
  ASSERT_TRUE(picture.save(QString::fromStdString(path.string())));

  // A "-p" argument followed by the path opens the window in picture mode.
  auto form = Open({QString::fromStdString("-p" + path.string())});
  EXPECT_TRUE(form->pictureMode());
  // The picture's pixel (0, 0) appears at preview (42, 20), and (71, 27) at (113, 47). The pixel
  // at (75, 29) falls outside the corner that is shown.
  EXPECT_TRUE(form->preview().Black(42, 20));
  EXPECT_TRUE(form->preview().Black(42 + 71, 20 + 27));
  EXPECT_FALSE(form->preview().Black(43, 20));
  EXPECT_FALSE(form->tamilLine(0)->isEnabled());
  EXPECT_TRUE(Find<QCheckBox>(form.get(), "cbIncludePicture")->isChecked());

  // New Message turns the Tamil lines back on, while picture mode stays set.
  form->sbNewClick();
  EXPECT_TRUE(form->tamilLine(0)->isEnabled());
  EXPECT_TRUE(form->pictureMode());
}

TEST_F(SmsFormTest, AnUnreadablePictureIsReportedAndTheTamilLinesStayInUse) {
  const auto path = program().userHome() / "broken.bmp";
  std::ofstream(path) << "not a picture";
  answers.Answer(ui::MessageAnswer::kOk);
  auto form = Open({QString::fromStdString("-p" + path.string())});
  ASSERT_EQ(answers.asked.size(), 1u);
  // The bad file produces one message box and leaves picture mode off.
  EXPECT_EQ(answers.asked[0].text, "Cannot read the picture " + path.string());
  EXPECT_FALSE(form->pictureMode());
  EXPECT_TRUE(form->tamilLine(0)->isEnabled());
}

TEST_F(SmsFormTest, SendIsEnabledWhileAnyPartIsIncluded) {
  auto form = Open();
  auto* send = Find<QPushButton>(form.get(), "btnSend");
  // With only the signature included, Send stays enabled. Unchecking that too disables it, and New
  // Message enables it again.
  for (const char* name : {"cbIncludePicture", "cbIncludeText"}) Find<QCheckBox>(form.get(), name)->setChecked(false);
  EXPECT_TRUE(send->isEnabled());
  Find<QCheckBox>(form.get(), "cbIncludeSignature")->setChecked(false);
  EXPECT_FALSE(send->isEnabled());
  form->sbNewClick();
  EXPECT_TRUE(send->isEnabled());
}

TEST_F(SmsFormTest, RomanisingGoesThroughTheRunningControlPanel) {
  auto bus = tavel::testing::PrivateSessionBus::Start();
  ASSERT_TRUE(bus) << bus.error().message;
  tavel::testing::TempDir temp;
  // TMPDIR points at the temporary directory, so the window's work file "mailer_s" is created
  // there.
  setenv("TMPDIR", temp.path().c_str(), 1);
  auto form = Open();
  auto* english = Find<QPlainTextEdit>(form.get(), "memEnglish");
  english->setPlainText("kept");

  form->sbTamil2RomanClick();
  // With every Tamil line empty, only the status reports it and no message box appears.
  EXPECT_EQ(form->statusText(), "No Tamil text to Romanise!");

  ui::SetEncodedText(form->tamilLine(0), "A", kConsoleEncoding);
  ui::SetEncodedText(form->tamilLine(2), "B", kConsoleEncoding);
  answers.Answer(ui::MessageAnswer::kOk);
  form->sbTamil2RomanClick();
  ASSERT_EQ(answers.asked.size(), 1u);
  // With no window of that class registered, the English text keeps "kept".
  EXPECT_EQ(answers.asked[0].text, "Quorel Tavel not running. Cannot Romanise text.");
  EXPECT_EQ(english->toPlainText(), "kept");

  // A stand-in control panel: converts the work file in place before it answers.
  const auto file = temp.path() / "mailer_s";
  std::string request;
  // On the command message with wparam 49012, the handler keeps the file's contents as the
  // request. It then rewrites the file with "vanakkam" and lparam before returning, so the window
  // reads the new text.
  auto panel = platform::WindowClass::Register("TTavelSetup", [&](uint32_t message, uint64_t wparam, int64_t lparam) {
    if (message == platform::kCommandMessage && wparam == 49012) {
      request = *ReadWholeFile(file);
      std::ofstream(file) << "vanakkam " << lparam << "\r\n";
    }
    return int64_t{0};
  });
  ASSERT_TRUE(panel) << panel.error().message;
  form->sbTamil2RomanClick();
  EXPECT_EQ(request, "A B ");
  // The rewritten file, without its line end, becomes the English text.
  EXPECT_EQ(english->toPlainText(), "vanakkam 49201");
  unsetenv("TMPDIR");
}

}  // namespace
}  // namespace tavel::sms
