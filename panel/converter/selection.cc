#include "panel/converter/selection.h"

#include "tavel/files.h"

namespace tavel {
namespace {

// Length of the line break at `i`: 2 for CR LF, 1 for LF, 0 for none.
size_t BreakAt(std::string_view text, size_t i) {
  if (i < text.size() && text[i] == '\n') return 1;
  if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') return 2;
  return 0;
}

constexpr size_t kWrapAfter = 59;

}  // namespace

std::string WrapSelection(std::string_view text, bool utf8) {
  const std::string_view lineBreak = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  size_t column = 0;  // characters since the line's start
  auto blank = [&] {
    if (column > kWrapAfter) {
      out.append(lineBreak);
      column = 0;
    } else {
      out.push_back(' ');
      ++column;
    }
  };
  size_t i = 0;
  while (i < text.size()) {
    if (const size_t br = BreakAt(text, i)) {
      if (BreakAt(text, i + br)) {
        // A paragraph break: kept as it is, with whatever control characters follow.
        size_t j = i;
        while (j < text.size() && static_cast<unsigned char>(text[j]) < 0x20) ++j;
        out.append(text.substr(i, j - i));
        column = 0;
        i = j;
      } else {
        blank();
        i += br;
      }
      continue;
    }
    const char c = text[i];
    if (c == '-') {
      const size_t br = BreakAt(text, i + 1);
      if (br && !BreakAt(text, i + 1 + br)) {
        i += 1 + br;  // a word broken across lines is joined again
        continue;
      }
    }
    if (c == ' ') {
      blank();
    } else {
      out.push_back(c);
      if (!utf8 || (static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column;
    }
    ++i;
  }
  return out;
}

std::optional<std::string> InsertTextFileName(std::string_view menu, int line) {
  if (line < 1) return std::nullopt;
  size_t pos = 0;
  for (int n = 1; n < line; ++n) {
    const size_t nl = menu.find('\n', pos);
    if (nl == std::string_view::npos) return std::nullopt;
    pos = nl + 1;
  }
  if (pos >= menu.size()) return std::nullopt;
  std::string_view text = menu.substr(pos, menu.find('\n', pos) - pos);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  text = text.substr(0, text.find(' '));
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

std::optional<std::filesystem::path> InsertTextFile(const std::filesystem::path& userHome, uint16_t command) {
  if (command < kFirstInsertCommand || command > kLastInsertCommand) return std::nullopt;
  auto menu = ReadWholeFile(userHome / kInsertMenuFile);
  if (!menu) return std::nullopt;
  auto name = InsertTextFileName(*menu, command - (kFirstInsertCommand - 1));
  if (!name) return std::nullopt;
  const std::filesystem::path relative(*name);
  // The menu names files in USER_HOME; a path that leaves it is not followed.
  if (relative.is_absolute()) return std::nullopt;
  for (const auto& part : relative) {
    if (part == "..") return std::nullopt;
  }
  return userHome / relative;
}

}  // namespace tavel
