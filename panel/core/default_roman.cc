/*
 * Reads the chosen matrix, renames it to the default romanisation and writes it as roman.mtx into
 * the home folder.
 */
#include "panel/core/default_roman.h"

#include "matrix/mtx.h"

namespace tavel::panel {

Status MakeDefaultRomanised(const std::filesystem::path& chosen, const std::filesystem::path& home) {
  MTX matrix;
  // A read failure returns its error before anything is written.
  if (auto read = matrix.Read(chosen); !read) return read.error();
  matrix.encodingName = kDefaultRomanName;
  matrix.fileName = kDefaultRomanFile;
  return matrix.Write(home / kDefaultRomanFile);
}

}  // namespace tavel::panel
