// Writes the generated matrix files into a folder: mtxgen <folder>
#include <cstdio>
#include <filesystem>

#include "matrix/tools/mtxgen/generate.h"

// Exit status 2 means a wrong argument count, 1 means a failed write, and 0 means every matrix was
// written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mtxgen <folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  for (const auto& file : tavel::mtxgen::GenerateMatrices()) {
    const tavel::Status written = file.mtx.Write(folder / file.fileName);
    // The first failed write ends the run, so matrices later in the generated order are then not
    // written.
    if (!written) {
      std::fprintf(stderr, "%s\n", written.error().message.c_str());
      return 1;
    }
  }
  return 0;
}
