// tavel-helpgen: writes the control panel's help page (with the key charts made from the
// engine's layouts) to the file named, or to standard output.
#include <cstdio>
#include <string>

#include "panel/help/key_chart.h"
#include "tavel/files.h"

int main(int argc, char** argv) {
  const std::string page = tavel::help::HelpPage();
  if (argc < 2) {
    std::fwrite(page.data(), 1, page.size(), stdout);
    return 0;
  }
  if (auto written = tavel::WriteFileAtomically(argv[1], page); !written) {
    std::fprintf(stderr, "tavel-helpgen: %s\n", written.error().message.c_str());
    return 1;
  }
  return 0;
}
