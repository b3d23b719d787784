// qclipart: the clip art browser.
#include <sys/vfs.h>

#include <cstdint>
#include <filesystem>

#include "clipart/ui/clip_form.h"
#include "ui/window_program.h"

namespace {

// A catalogue on a network file system is read from a local copy instead.
bool OnLocalFileSystem(const std::filesystem::path& folder) {
  struct statfs info {};
  if (statfs(folder.c_str(), &info) != 0) return true;
  constexpr uint32_t kNetworkFileSystems[] = {
      0x6969,      // NFS
      0x517B,      // SMB
      0xFF534D42,  // CIFS
      0xFE534D42,  // SMB2
      0x65735546,  // FUSE (sshfs ...)
      0x01021997,  // 9P
      0x5346414F,  // AFS
      0x73757245,  // Coda
  };
  for (uint32_t type : kNetworkFileSystems) {
    if (static_cast<uint32_t>(info.f_type) == type) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  tavel::ui::WindowProgram program(argc, argv, {"QuorelClipArt", tavel::clipart::kApplicationTitle,
                                                tavel::SettingsCopy::ClipArtBrowser});
  const std::filesystem::path folder = program.tavelHome() / "clipart";
  tavel::clipart::TForm1 form({folder, program.userHome(), OnLocalFileSystem(folder)});
  if (!form.Start()) return 0;
  form.show();
  return program.Run();
}
