// qclipart: the clip art browser.
#include <QByteArray>
#include <QStorageInfo>
#include <QString>

#include <filesystem>

#include "clipart/ui/clip_form.h"
#include "ui/window_program.h"

namespace {

// A catalogue on a network file system is read from a local copy instead.
bool OnLocalFileSystem(const std::filesystem::path& folder) {
  const QStorageInfo storage(QString::fromStdString(folder.string()));
  // A path Qt cannot resolve, such as a folder that does not exist, counts as local, so the
  // shipped catalogue is still tried in place.
  if (!storage.isValid()) return true;
  const QByteArray type = storage.fileSystemType();
  // The type must equal one of these names exactly; any other type is taken as local.
  for (const char* network : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "afs", "coda", "fuse.sshfs", "davfs"}) {
    if (type == network) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  tavel::ui::WindowProgram program(argc, argv, {"QuorelClipArt", tavel::clipart::kApplicationTitle,
                                                tavel::SettingsCopy::ClipArtBrowser});
  const std::filesystem::path folder = program.tavelHome() / "clipart";
  tavel::clipart::TForm1 form({folder, program.userHome(), OnLocalFileSystem(folder)});
  // When Start returns false, the program ends with status 0 and the window is never shown.
  if (!form.Start()) return 0;
  form.show();
  return program.Run();
}
