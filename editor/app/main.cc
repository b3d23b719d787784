// quoreleditor: the rich text editor. An optional argument names a file to open.
#include <QStringList>

#include "editor/core/qedit_choices.h"
#include "editor/ui/qedit_form.h"
#include "ui/engine_binding.h"
#include "ui/window_program.h"

int main(int argc, char** argv) {
  tavel::ui::WindowProgram program(argc, argv, {"QuorelEditor", QString::fromLatin1(tavel::editor::kEditorTitle),
                                                tavel::SettingsCopy::RichTextEditor});
  // Without the engine the editor still edits; its fonts then follow the settings.
  tavel::ui::EngineLink engine;
  (void)tavel::ui::BindEngine(engine);
  QStringList arguments = program.app().arguments();
  arguments.removeFirst();
  tavel::editor::TQeditForm form(program, &engine, arguments.join(QLatin1Char(' ')));
  form.StartControlPanel();
  form.show();
  return program.Run();
}
