// Picture names for the catalogue: Unicode Tamil (as the generator's list spells them)
// turned into Tavel bytes through the suite's encoding matrices.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "matrix/convert.h"
#include "matrix/mtx.h"
#include "tavel/result.h"

namespace tavel::clipart {

class TavelNames {
 public:
  // Reads "Unicode_s.mtx" and "tavel_tamil.mtx" from the matrix folder.
  static Result<TavelNames> Load(const std::filesystem::path& matrixFolder);

  // Fails for text outside ASCII and the Tamil block, and for a name whose Tavel bytes do
  // not convert back to the same Unicode (a letter Tavel cannot spell).
  Result<std::string> FromUnicode(std::string_view utf8);
  // Tavel bytes back to UTF-8.
  std::string ToUnicode(std::string_view tavel);

 private:
  TavelNames(const MTX& unicode, const MTX& tavel) : toTavel_(unicode, tavel), toUnicode_(tavel, unicode) {}

  LineConverter toTavel_;
  LineConverter toUnicode_;
};

}  // namespace tavel::clipart
