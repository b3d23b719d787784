/*
 * Decides plain or rich editing by searching the whole path, ignoring case, for any of three
 * marks; any mark found means plain, and a path with none is rich.
 */
#include "editor/core/document_mode.h"

#include <algorithm>
#include <cctype>

namespace tavel::editor {

DocumentMode ModeForPath(std::string_view path) {
  static constexpr std::string_view kPlainMarks[] = {".TXT", ".QTF", ".HTM"};
  // Only the path's byte is upper-cased, since the marks are already upper case; the unsigned char
  // cast keeps toupper defined for bytes above 127.
  const auto equalUpper = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == b;
  };
  for (std::string_view mark : kPlainMarks) {
    if (std::search(path.begin(), path.end(), mark.begin(), mark.end(), equalUpper) != path.end()) {
      return DocumentMode::kPlain;
    }
  }
  return DocumentMode::kRich;
}

}  // namespace tavel::editor
