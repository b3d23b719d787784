// A stand-in control panel for tests: registers the panel's window class and, on the
// romanising command, rewrites the work file as "<encoding>:<text in upper case>".
#include <gio/gio.h>

#include <cstdio>
#include <string>

#include "platform/bus/bus.h"
#include "smtpmailer/core/subject_conversion.h"
#include "tavel/files.h"
#include "tavel/text.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string work_file = argv[1];
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  auto window = tavel::platform::WindowClass::Register(
      "TTavelSetup", [&](uint32_t msg, uint64_t w, int64_t l) -> int64_t {
        if (msg != tavel::platform::kCommandMessage ||
            (w & 0xFFFF) != tavel::smtpmailer::kRomaniseWorkFileCommand)
          return 0;
        auto text = tavel::ReadWholeFile(work_file);
        std::string out = std::to_string(l) + ":";
        if (text) out += tavel::UpperCase(*text);
        (void)tavel::WriteFileAtomically(work_file, out);
        return 0;
      });
  if (!window) {
    std::printf("error %s\n", window.error().message.c_str());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  g_main_loop_run(loop);
  return 0;
}
