/*
 * Converts the passage between its in-memory form, with lines joined by '\n', and a CR LF text
 * file, and saves or loads such files. SavePassageFile and LoadPassageFile wrap the two converters
 * around WriteFileAtomically and ReadWholeFile and report any failure as "Error opening file "
 * plus the path.
 */
#include "quiz/core/passage_file.h"

#include "tavel/files.h"

namespace tavel::quiz {

std::string PassageFileText(std::string_view passage_text) {
  std::string out;
  // An empty passage gives an empty file rather than a lone CR LF. For example, "a\nb" gives
  // "a\r\nb\r\n", and "a\n" gives "a\r\n\r\n".
  if (passage_text.empty()) return out;
  size_t start = 0;
  while (true) {
    const size_t end = passage_text.find('\n', start);
    std::string_view line = passage_text.substr(start, end == std::string_view::npos
                                                           ? std::string_view::npos
                                                           : end - start);
    // Only a line followed by '\n' loses its CR, so a trailing '\r' on the last line is written as
    // it is.
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    out += line;
    out += "\r\n";
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

std::string PassageFromFileText(std::string_view file_text) {
  std::string text;
  size_t start = 0;
  bool first = true;
  // A final line end adds no empty line, so "a\r\n" and "a" both read back as "a".
  while (start < file_text.size()) {
    size_t end = file_text.find('\n', start);
    if (end == std::string_view::npos) end = file_text.size();
    std::string_view line = file_text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!first) text += '\n';
    text += line;
    first = false;
    start = end + 1;
  }
  return text;
}

Status SavePassageFile(const std::filesystem::path& path, std::string_view passage_text) {
  if (!WriteFileAtomically(path, PassageFileText(passage_text))) {
    return Error{"Error opening file " + path.string()};
  }
  return Ok();
}

Result<std::string> LoadPassageFile(const std::filesystem::path& path) {
  Result<std::string> bytes = ReadWholeFile(path);
  if (!bytes) return Error{"Error opening file " + path.string()};
  return PassageFromFileText(*bytes);
}

}  // namespace tavel::quiz
