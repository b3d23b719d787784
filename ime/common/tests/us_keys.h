// Test support: the key of a US keyboard that types a character (kernel key code, Shift).
#pragma once

#include <cstdint>
#include <string>

namespace tavel::ime::testing {

struct UsKey {
  uint32_t keycode = 0;
  bool shift = false;
};

inline UsKey KeyFor(char c) {
  static const std::string rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
  static const std::string shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
  static const uint32_t firstCode[] = {2, 16, 30, 44};
  for (int r = 0; r < 4; ++r) {
    for (size_t i = 0; i < rows[r].size(); ++i) {
      uint32_t code = firstCode[r] + static_cast<uint32_t>(i);
      if (r == 2 && i == 11) code = 41;  // backquote sits apart
      if (rows[r][i] == c) return {code, false};
      if (shifted[r][i] == c) return {code, true};
    }
  }
  if (c == ' ') return {57, false};
  if (c == '\n') return {28, false};
  return {};
}

}  // namespace tavel::ime::testing
