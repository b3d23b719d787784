/*
 * Builds the mailer, sent-mailer, sender-setup and password windows, filled with fixed sample
 * data, and returns each as a new widget. Tamil sample text is written here as UTF-8 and turned
 * into TSCII bytes before it goes into a form. Every sample mailer shares one default EngineLink.
 * The setup and password samples need no program state.
 */
#include "smtpmailer/ui/tour_samples.h"

#include "engine/charset.h"
#include "smtpmailer/ui/mailer_form.h"
#include "smtpmailer/ui/password_dialog.h"
#include "smtpmailer/ui/setup_form.h"
#include "ui/core/engine_link.h"
#include "ui/core/tamil_text.h"
#include "ui/window_program.h"

namespace tavel::smtpmailer {
namespace {

// Dereferences the converter's result directly, so the sample strings must all convert.
std::string Tscii(const char* utf8) { return *ui::Utf8ToTamil(utf8, engine::kTscii); }

// A function-local static, made on first call and shared by every sample mailer.
ui::EngineLink& NoEngine() {
  static ui::EngineLink engine;
  return engine;
}

// The encoding is set to TSCII before the fields go in, so that the TSCII subject and body match
// the form's encoding. Body lines are joined with CRLF, and a blank line separates paragraphs.
TMailer* FilledMailer(ui::WindowProgram& program) {
  auto* form = new TMailer(program, NoEngine(), "");
  form->EncodingChanged(engine::kTscii);
  MailFields fields;
  fields.to = "kumaran@example.org";
  fields.cc = "selvi@example.org";
  fields.subject = Tscii("பொங்கல் வாழ்த்துகள்");
  fields.body = Tscii("அன்புள்ள குமரன்,") + "\r\n\r\n" + Tscii("இனிய பொங்கல் நல்வாழ்த்துகள்!") + "\r\n" +
                Tscii("வீட்டில் அனைவரும் நலமா?") + "\r\n\r\n" + Tscii("அன்புடன் ராமு");
  form->SetFields(fields);
  return form;
}

}  // namespace

QWidget* SampleMailer(ui::WindowProgram& program) { return FilledMailer(program); }

QWidget* SampleMailerSent(ui::WindowProgram& program) {
  TMailer* form = FilledMailer(program);
  // The status panel after a send, as the transport's events leave it.
  form->logic().ShowStatus("Message Sent Successfully !");
  // Sets the panel widget's shown text directly as well as the logic's status text, using the same
  // words for both.
  form->findChild<QWidget*>("StatusPanel0")->setProperty("text", "Message Sent Successfully !");
  return form;
}

QWidget* SampleSetup(ui::WindowProgram&) {
  SenderSettings s;
  s.name = "Ramu";
  s.nameTamil = Tscii("ராமு");
  s.email = "ramu@example.org";
  s.smtpServer = "mail.example.org";
  s.port = "587";
  s.user = "ramu";
  s.copyMe = true;
  s.afterSending = AfterSending::PopUpMessage;
  return new TSetupForm(s, engine::kTscii, {});
}

QWidget* SamplePassword(ui::WindowProgram&) {
  return new TPasswordForm("ramu", "mail.example.org", false);
}

}  // namespace tavel::smtpmailer
