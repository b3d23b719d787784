// tavel-convert: converts Tamil text files between encodings from the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/paths/paths.h"
#include "tools/tavel-convert/cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return tavel::cli::RunTavelConvert(args, tavel::platform::TavelHome(), stdout, stderr);
}
