// smsdesk: Tamil picture messages and English text messages sent through a phone.
#include <QStringList>

#include "platform/bus/bus.h"
#include "sms/ui/sms_form.h"
#include "ui/engine_binding.h"
#include "ui/messages.h"
#include "ui/window_program.h"

int main(int argc, char** argv) {
  tavel::ui::WindowProgram program(argc, argv,
                                   {"smsdesk", tavel::sms::kSmsTitle, tavel::SettingsCopy::SmsConsole});
  // The console starts only when a window of class TTavelSetup exists, which the warning treats as
  // the keyboard system running; otherwise it exits with 1.
  if (!tavel::platform::FindWindow("TTavelSetup")) {
    tavel::ui::ShowMessage({tavel::sms::kSmsTitle,
                            "The Tamil SMS Console needs the Quorel Tavel keyboard system installed and "
                            "running.\nPlease start Quorel Tavel first, then run the console again.",
                            tavel::ui::MessageIcon::kWarning});
    return 1;
  }
  tavel::ui::EngineLink engine;
  // A failed binding only warns, and the form still gets the engine link that failed to bind.
  if (auto bound = tavel::ui::BindEngine(engine); !bound) {
    tavel::ui::ShowMessage({tavel::sms::kSmsTitle,
                            "The Quorel Tavel keyboard engine could not be reached (" + bound.error().message +
                                "). The console opens without switching the engine; the key pad still types Tamil.",
                            tavel::ui::MessageIcon::kWarning});
  }
  QStringList arguments = program.app().arguments();
  // The first argument is the program itself, so the form receives only the arguments that follow
  // it.
  arguments.removeFirst();
  tavel::sms::TQuorelSMS form(program, engine, arguments);
  form.show();
  return program.Run();
}
