/*
 * Lists every picture of the screenshot tour as a name, a description and a factory that builds
 * the window with its sample content. Each factory gets the running WindowProgram, whose settings
 * or Tavel home folder some samples read, and returns a new widget that the caller shows and
 * deletes. The table is a function-local static array, built on the first call and handed out as a
 * span over that same array each time, so the order of its lines is the order of the pictures.
 */
#include <QMessageBox>

#include "clipart/core/browser.h"
#include "clipart/ui/clip_form.h"
#include "editor/ui/tour_samples.h"
#include "engine/charset.h"
#include "matrix/ui/matrix_form.h"
#include "panel/ui/tour_samples.h"
#include "quiz/ui/tour_samples.h"
#include "rtfconv/ui/tour_samples.h"
#include "sms/ui/tour_samples.h"
#include "smtpmailer/ui/tour_samples.h"
#include "ui/about_box.h"
#include "ui/core/tamil_text.h"
#include "ui/messages.h"
#include "ui/tests/kit_test_form.h"
#include "ui/tour/tour.h"
#include "ui/window_program.h"

namespace tavel::ui {

// The span points into static storage and stays valid for the rest of the program; no copy of the
// table is made per call.
std::span<const TourEntry> TourEntries() {
  // Each name becomes a picture's file name, so names must be unique or one picture overwrites
  // another. Lambdas and plain functions both convert to the std::function factory. In the matrix
  // lines, the last argument matches the page named in the description: 0 Encoding Parameters, 1
  // Vowels and Consos, 2 Modifiers, 3 Matrix.
  static const TourEntry entries[] = {
      {"kit-test-window", "The kit's test window: Tamil in every 8-bit encoding and in Unicode",
       [](WindowProgram& p) { return new TKitTestForm(p.settings()); }},
      {"kit-about-box", "The about box with its version lines and links",
       [](WindowProgram&) {
         // The Tamil line is converted from UTF-8 into Tavel bytes at build time, and
         // dereferencing the result requires that conversion to succeed.
         return new AboutBox({"About Tavel kit", "Tavel kit", *Utf8ToTamil("தமிழ் எழுதி", engine::kTavel)});
       }},
      {"kit-message-box", "The question a missing companion program asks",
       [](WindowProgram&) -> QWidget* {
         // The trailing return type makes the lambda return QWidget*, the type the factory
         // expects, and the null parent makes the box a window of its own.
         return MakeMessageBox(NotInstalledQuestion("Quorel Tavel Plugins not installed", "quoreleditor"), nullptr);
       }},
      {"matrixpad-tavel-encoding", "Matrix editor: a Tavel matrix, page Encoding Parameters",
       [](WindowProgram& p) { return matrixpad::TMatrixForm::Sample(p.tavelHome(), "tavel_tamil.mtx", 0); }},
      {"matrixpad-tavel-vowels", "Matrix editor: a Tavel matrix, page Vowels and Consos",
       [](WindowProgram& p) { return matrixpad::TMatrixForm::Sample(p.tavelHome(), "tavel_tamil.mtx", 1); }},
      {"matrixpad-tavel-modifiers", "Matrix editor: a Tavel matrix, page Modifiers",
       [](WindowProgram& p) { return matrixpad::TMatrixForm::Sample(p.tavelHome(), "tavel_tamil.mtx", 2); }},
      {"matrixpad-tavel-matrix", "Matrix editor: a Tavel matrix, page Matrix with the trial line",
       [](WindowProgram& p) { return matrixpad::TMatrixForm::Sample(p.tavelHome(), "tavel_tamil.mtx", 3); }},
      {"matrixpad-tscii-vowels", "Matrix editor: a TSCII matrix, page Vowels and Consos",
       [](WindowProgram& p) { return matrixpad::TMatrixForm::Sample(p.tavelHome(), "tscii17_tamil.mtx", 1); }},
      {"matrixpad-tscii-modifiers", "Matrix editor: a TSCII matrix, page Modifiers",
       [](WindowProgram& p) { return matrixpad::TMatrixForm::Sample(p.tavelHome(), "tscii17_tamil.mtx", 2); }},
      {"matrixpad-tscii-matrix", "Matrix editor: a TSCII matrix, page Matrix with the trial line",
       [](WindowProgram& p) { return matrixpad::TMatrixForm::Sample(p.tavelHome(), "tscii17_tamil.mtx", 3); }},
      {"matrixpad-unicode-matrix", "Matrix editor: the one-byte Unicode matrix, shown as Unicode Tamil",
       [](WindowProgram& p) { return matrixpad::TMatrixForm::Sample(p.tavelHome(), "Unicode_s.mtx", 3); }},
      {"qclipart-english", "qclipart: the English names, a picture shown",
       [](WindowProgram& p) { return clipart::TForm1::Sample(p.tavelHome() / "clipart", false, "Elephant"); }},
      {"qclipart-tamil", "qclipart: the Tamil names, a large picture fitted to the window",
       [](WindowProgram& p) { return clipart::TForm1::Sample(p.tavelHome() / "clipart", true, "Tiger"); }},
      {"qclipart-copy-question", "qclipart: the question when the catalogue is on a network folder",
       [](WindowProgram&) -> QWidget* {
         // The message is built in place from title, text, icon and buttons: a question offering
         // OK and Cancel.
         return MakeMessageBox({"Quorel Clip Art", std::string(clipart::kCopyQuestion), MessageIcon::kQuestion,
                                MessageButtons::kOkCancel}, nullptr);
       }},
      {"qclipart-about", "qclipart: its about message",
       [](WindowProgram&) -> QWidget* {
         // Only a title and a text are given, so the icon and the buttons keep the message type's
         // defaults.
         return MakeMessageBox({clipart::kApplicationTitle, clipart::TForm1::AboutMessage()}, nullptr);
       }},
      {"sms-console", "smsdesk: three Tamil lines on the phone preview, key pad, English part, recipients", sms::SampleConsole},
      {"sms-console-picture", "smsdesk started with -p: the picture on the phone, the Tamil lines disabled", sms::SamplePictureConsole},
      {"sms-phone-book", "smsdesk: the phone book with numbers in the phone and on the computer", sms::SamplePhoneBook},
      {"sms-add-phone-number", "smsdesk: adding a phone book entry", sms::SampleAddPhoneNumber},
      {"sms-message-list", "smsdesk: a message folder with its Tamil lines, text and recipients", sms::SampleMessageList},
      {"sms-connection-settings", "smsdesk: what each port name stands for (Gammu connection and device)", sms::SampleConnectionSettings},
      {"sms-send-progress", "smsdesk: sending to three recipients, one line each", sms::SampleSendProgress},
      {"sms-about-box", "smsdesk: its about box", sms::SampleAboutBox},
      {"tavel-collapsed", "Control panel: the main window collapsed to its left column", panel::SampleCollapsed},
      {"tavel-setup", "Control panel: the setup page with a Tamil name, Tamil99 and Unicode Tamil", panel::SampleSetupPage},
      {"tavel-fonts", "Control panel: the font page, every family but the Tavel fonts chosen", panel::SampleFontPage},
      {"tavel-tray-menu", "Control panel: the tray icon's menu", panel::SampleTrayMenu},
      {"tavel-about-box", "Control panel: About Quorel Tavel", panel::SampleAboutBox},
      {"tavel-save-question", "Control panel: leaving the setup page with unsaved edits", panel::SampleSaveQuestion},
      {"tavel-quit-question", "Control panel: Quit Tavel", panel::SampleQuitQuestion},
      {"tavel-restart-message", "Control panel: after choosing fonts", panel::SampleRestartMessage},
      {"tavel-converter", "Control panel: the text file converter, TSCII to Unicode", panel::SampleConverter},
      {"tavel-converter-running", "Control panel: the text file converter during a long conversion", panel::SampleConverterRunning},
      {"rtfshift-main", "The rich text converter with a letter's fonts classified for TSCII", rtf::SampleConverterWindow},
      {"rtfshift-settings", "The converter's settings: default fonts", rtf::SampleSettingsDefaults},
      {"rtfshift-settings-fonts", "The converter's settings: the font substitution table with a letter's fonts saved",
       rtf::SampleSettingsFontTable},
      {"quoreleditor-unicode", "Rich text editor: a Unicode Tamil letter with a title, indents and bullets",
       editor::SampleEditorUnicode},
      {"quoreleditor-tscii", "Rich text editor: the same letter in TSCII, in the TSCII fonts", editor::SampleEditorTscii},
      {"quoreleditor-find-replace", "Rich text editor: find and replace with a Tamil word selected",
       editor::SampleFindReplace},
      {"quoreleditor-print-preview", "Rich text editor: the print preview of the letter", editor::SamplePrintPreview},
      {"qtutor-main", "qtutor: a Tamil quiz open on its first question", quiz::SampleQtutorWindow},
      {"qtutor-passage", "qtutor: the passage editor with a Tamil reading passage", quiz::SamplePassageEditor},
      {"qtutor-question-list", "qtutor: the list of all questions", quiz::SampleQuestionList},
      {"qtutor-properties", "qtutor: the quiz's properties with its introduction", quiz::SampleProperties},
      {"quizrun-question", "quizrun: a question answered wrongly, with its feedback, beside the passage",
       quiz::SampleQuizRunQuestion},
      {"quizrun-result", "quizrun: the score and the question answered wrongly", quiz::SampleQuizRunResult},
      {"mailer-main", "tavel-mailer: a TSCII message with its Tamil subject and body", smtpmailer::SampleMailer},
      {"mailer-sent", "tavel-mailer: the status bar after a successful send", smtpmailer::SampleMailerSent},
      {"mailer-setup", "tavel-mailer: the setup dialog with the sender and the mail server", smtpmailer::SampleSetup},
      {"mailer-password", "tavel-mailer: the password asked for when sending, without a secret store",
       smtpmailer::SamplePassword},
  };
  // The array converts to the span, which takes its element count from the array's type.
  return entries;
}

}  // namespace tavel::ui
