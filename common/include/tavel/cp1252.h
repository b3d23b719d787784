// 8-bit Tamil text travels through Unicode programs as the Windows-1252 characters of its
// bytes; this is the one place that maps between the two.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavel {

// The character a byte stands for in Windows-1252. The five bytes that code page leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, so
// every byte has a character and the mapping is reversible.
char32_t Cp1252ToUnicode(unsigned char byte);

// The byte for a character, or nothing when the character is none of the 256.
std::optional<unsigned char> UnicodeToCp1252(char32_t ch);

// Whole strings: bytes to UTF-8 text and back. The reverse returns nothing when the text
// holds a character outside Windows-1252 or is not valid UTF-8.
std::string BytesToCp1252Utf8(std::string_view bytes);
std::optional<std::string> Cp1252Utf8ToBytes(std::string_view utf8);

}  // namespace tavel
