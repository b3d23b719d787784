// matrixpad: the editor of encoding matrices. An optional argument names a matrix to open.
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "matrix/editor/matrix_editor.h"
#include "matrix/ui/matrix_form.h"
#include "platform/registry/registry.h"
#include "ui/window_program.h"

namespace {

constexpr char kEditorKey[] = "\\software\\quorel systems\\plug ins\\matrix editor";

// MTX_HOME: the folder of the editor as the installation recorded it; else what the
// environment gives; else the suite's data folder.
void SetMtxHome(const std::filesystem::path& tavelHome) {
  const auto machine = tavel::registry::Registry::Open(tavel::registry::Root::LocalMachine);
  if (auto exefile = machine.ReadString(kEditorKey, "exefile")) {
    const std::string folder = tavel::matrixpad::ExeFolder(*exefile);
    if (!folder.empty()) {
      setenv("MTX_HOME", folder.c_str(), 1);
      return;
    }
  }
  if (std::getenv("MTX_HOME") == nullptr) setenv("MTX_HOME", tavelHome.c_str(), 1);
}

// New matrices go where the converters find them, when the user may write there.
std::string DefaultFolder(const tavel::ui::WindowProgram& program) {
  const std::filesystem::path& home = program.tavelHome();
  if (!home.empty() && access(home.c_str(), W_OK) == 0) return home.string();
  return program.userHome().string();
}

}  // namespace

int main(int argc, char** argv) {
  tavel::ui::WindowProgram program(argc, argv, {"QuorelMatrixEditor", "Quorel Matrix Editor"});
  SetMtxHome(program.tavelHome());
  tavel::matrixpad::TMatrixForm form(program.tavelHome(), DefaultFolder(program));
  form.show();
  const QStringList arguments = program.app().arguments();
  if (arguments.size() > 1) form.OpenFile(arguments.at(1));
  return program.Run();
}
