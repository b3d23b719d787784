// The kit's test window as a program. With --report it starts with an empty Unicode field
// that has the keyboard focus, and reports on standard output "ready" once the field has
// the focus and "text <field text>" after every change: the end-to-end tests read it.
#include <QApplication>
#include <QLineEdit>

#include <cstdio>
#include <cstring>

#include "engine/charset.h"
#include "ui/tests/kit_test_form.h"
#include "ui/window_program.h"

namespace {

void Say(const char* what, const QString& text) {
  std::printf("%s %s\n", what, text.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const bool report = argc > 1 && std::strcmp(argv[1], "--report") == 0;
  tavel::ui::WindowProgram program(argc, argv, {"TavelKit", "Tavel kit", tavel::SettingsCopy::ControlPanel});
  tavel::ui::TKitTestForm form(program.settings());
  if (report) {
    QLineEdit* field = form.field(tavel::engine::kUnicodeTamil);
    field->clear();
    QObject::connect(field, &QLineEdit::textChanged, [](const QString& text) { Say("text", text); });
    QObject::connect(qApp, &QApplication::focusChanged, [field](QWidget*, QWidget* now) {
      if (now == field) Say("ready", "");
    });
    field->setFocus();
  }
  form.show();
  return program.Run();
}
