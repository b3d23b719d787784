// The one-byte form of Unicode Tamil, in which the character tables and the line converter
// work: ASCII as itself, every character of U+0B80..U+0BFF as the low byte of its code
// point. Bytes 0x80..0xFF get the high byte 0x0B back on output.
#pragma once

#include <optional>

namespace tavel {

// The character a byte of the one-byte form stands for.
constexpr char16_t UnicodeFromOneByteTamil(unsigned char byte) {
  return byte < 0x80 ? char16_t{byte} : static_cast<char16_t>(0x0B00 | byte);
}

// The high byte a UTF-16 unit adds to a byte of the one-byte form: 0x0B or 0.
constexpr char OneByteTamilHighByte(unsigned char byte) { return byte < 0x80 ? '\0' : '\x0B'; }

// The byte for a character; nothing for a character that is neither ASCII nor Tamil.
constexpr std::optional<unsigned char> OneByteTamilFromUnicode(char32_t ch) {
  if (ch < 0x80) return static_cast<unsigned char>(ch);
  if (ch >= 0x0B80 && ch <= 0x0BFF) return static_cast<unsigned char>(ch & 0xFF);
  return std::nullopt;
}

}  // namespace tavel
