// Builds the shipped matrix files from the engine's character tables, so that typing and
// converting spell every letter the same way.
#pragma once

#include <string>
#include <vector>

#include "matrix/mtx.h"

namespace tavel::mtxgen {

struct MatrixFile {
  std::string fileName;  // as it lies in the home folder, e.g. "tscii17_tamil.mtx"
  MTX mtx;
};

// Every generated matrix, in a fixed order.
std::vector<MatrixFile> GenerateMatrices();

// The engine's consonant code of each matrix row (row 0: the vowels, row 24: sri).
inline constexpr char kRowCodes[MTX::kMatrixRows + 1] = "akgcGdNtwpmyrlvzLRnsSjhxW";

}  // namespace tavel::mtxgen
