// Unicode Tamil text in runs: its one-byte form (ASCII as itself, U+0B80..U+0BFF as the low
// byte) read letter by letter into TSCII 1.7, spelled as the character tables spell it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavel::rtf {

inline constexpr char16_t kTamilBlockFirst = 0x0B80;
inline constexpr char16_t kTamilBlockLast = 0x0BFF;

constexpr bool IsTamilBlock(long code) { return code >= kTamilBlockFirst && code <= kTamilBlockLast; }

// The TSCII 1.7 spelling of the longest letter at the start of `one_byte`: how many bytes
// it took (0 when no letter of the tables starts there) and the spelling.
struct TsciiLetter {
  size_t taken = 0;
  std::string_view tscii;
};
TsciiLetter LongestTsciiLetter(std::string_view one_byte);

}  // namespace tavel::rtf
