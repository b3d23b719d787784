// qtutor: writes multiple-choice quizzes. An argument names a document to open; "-" opens
// a new one.
#include <QStringList>

#include <optional>
#include <string>

#include "quiz/core/quiz_editor.h"
#include "quiz/ui/qtutor_form.h"
#include "ui/window_program.h"

int main(int argc, char** argv) {
  tavel::ui::WindowProgram program(argc, argv, {"QuorelTutor", QString::fromUtf8(tavel::quiz::kApplicationTitle.data())});
  const QStringList arguments = program.app().arguments();
  tavel::quiz::TForm1 form(QCoreApplication::applicationFilePath().toStdString(), program.tavelHome());
  form.show();
  std::optional<std::string> argument;
  if (arguments.size() > 1) argument = arguments.at(1).toStdString();
  form.Start(argument);
  return program.Run();
}
