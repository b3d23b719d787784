/*
 * Maps bytes to Unicode and back under Windows-1252, keeping the five unassigned bytes as C1
 * controls of the same value. Only bytes 0x80..0x9F go through the 32-entry table; every other
 * byte is its own code point. The reverse takes those identical ranges directly and otherwise
 * searches the table linearly. The string functions apply these per byte or per decoded code
 * point, and the reverse fails on the first bad UTF-8 sequence or character outside the set.
 */
#include "tavel/cp1252.h"

#include <array>

#include "tavel/utf.h"

namespace tavel {
namespace {

// Windows-1252 at 0x80-0x9F; the unassigned five keep their own value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char32_t Cp1252ToUnicode(unsigned char byte) {
  // Byte 0x85 reads kHigh[5], while byte 0xE9 is returned as U+00E9.
  if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
  return byte;
}

std::optional<unsigned char> UnicodeToCp1252(char32_t ch) {
  // A C1 value found in the table comes back at its own index; any other character in 0x80..0x9F
  // falls through to nothing.
  if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<unsigned char>(ch);
  for (size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == ch) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

std::string BytesToCp1252Utf8(std::string_view bytes) {
  std::string out;
  // This is only a starting capacity; the string grows past it when characters need more than two
  // UTF-8 bytes.
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) AppendUtf8(out, Cp1252ToUnicode(b));
  return out;
}

std::optional<std::string> Cp1252Utf8ToBytes(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    // DecodeUtf8 advances pos on success and returns nothing on failure, so the loop always either
    // moves forward or ends.
    auto ch = DecodeUtf8(utf8, pos);
    if (!ch) return std::nullopt;
    auto byte = UnicodeToCp1252(*ch);
    if (!byte) return std::nullopt;
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

}  // namespace tavel
