// tavel-mailer: a Tamil e-mail typed through the engine, sent straight to an SMTP server.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "smtpmailer/core/tav_file.h"
#include "smtpmailer/ui/mailer_form.h"
#include "ui/engine_binding.h"
#include "ui/window_program.h"

namespace {

void Say(const char* what, const QString& text) {
  std::printf("%s %s\n", what, text.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const QString title = QString::fromLatin1(tavel::smtpmailer::kProgramTitle.data(),
                                            static_cast<int>(tavel::smtpmailer::kProgramTitle.size()));
  tavel::ui::WindowProgram program(argc, argv, {"tavel-mailer", title, tavel::SettingsCopy::SmtpMailer});
  tavel::smtpmailer::StartControlPanelIfMissing();
  // Without the engine library the window keeps the encoding of the settings.
  tavel::ui::EngineLink engine;
  (void)tavel::ui::BindEngine(engine);

  // The command line as one text, as the options' values run up to the next " -".
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  tavel::smtpmailer::TMailer form(program, engine, commandLine);
  // Scripts that drive the window (the end-to-end tests) follow it on standard output.
  if (std::getenv("TAVEL_MAILER_REPORT") != nullptr) {
    QObject::connect(&form, &tavel::smtpmailer::TMailer::statusShown, [](const QString& text) { Say("status", text); });
    QObject::connect(&form, &tavel::smtpmailer::TMailer::sendFinished,
                     [](bool sent) { Say(sent ? "sent" : "not-sent", {}); });
    QObject::connect(qApp, &QApplication::focusChanged, [&form](QWidget*, QWidget* now) {
      if (now != nullptr && form.isAncestorOf(now)) Say("focus", now->objectName());
    });
  }
  form.show();
  const int exitCode = program.Run();
  // Closing the window stopped a send under way; its worker ends within about a second.
  (void)tavel::smtpmailer::WaitForSendsToEnd(std::chrono::seconds(3));
  return exitCode;
}
