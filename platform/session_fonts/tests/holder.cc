// Adds the fonts named on the command line for the session, prints the folder they went
// to, and waits to be killed without releasing them.
#include <unistd.h>

#include <cstdio>

#include "platform/session_fonts/session_fonts.h"

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> files(argv + 1, argv + argc);
  auto fonts = tavel::platform::SessionFonts::Add(files);
  if (!fonts) {
    std::printf("error %s\n", fonts.error().message.c_str());
    return 1;
  }
  std::printf("added %s\n", fonts->folder().c_str());
  std::fflush(stdout);
  pause();
  return 0;
}
