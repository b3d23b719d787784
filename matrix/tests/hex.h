// Bytes shown as hexadecimal in test failures, e.g. "A6 B8 A1".
#pragma once

#include <string>
#include <string_view>

namespace tavel {

inline std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace tavel
