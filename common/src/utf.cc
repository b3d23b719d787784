/*
 * Converts between code points, UTF-8 and UTF-16. Encoding never fails, because invalid code
 * points and lone surrogates are written as U+FFFD. Decoding is strict: malformed UTF-8 gives
 * nullopt and leaves the position where it was, so Utf8ToUtf16 rejects the whole string.
 */
#include "tavel/utf.h"

namespace tavel {

namespace {

// Writes the UTF-8 form of `ch` (U+FFFD for an invalid code point) at `out`; returns the end.
char* EncodeUtf8(char32_t ch, char* out) {
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = 0xFFFD;
  // Example: U+20AC falls in the three-byte range and is written as E2 82 AC.
  if (ch < 0x80) {
    *out++ = static_cast<char>(ch);
  } else if (ch < 0x800) {
    *out++ = static_cast<char>(0xC0 | (ch >> 6));
    *out++ = static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (ch >> 12));
    *out++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (ch >> 18));
    *out++ = static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t ch) {
  char bytes[4];
  // Four bytes is the longest form EncodeUtf8 writes.
  out.append(bytes, EncodeUtf8(ch, bytes));
}

// The lead byte selects the length and the smallest value that length may carry. For example, C3
// A9 gives ch = 3, then (3 << 6) | 0x29 = U+00E9, and pos advances by 2. A stray continuation byte
// or a lead byte of F8 and above is rejected.
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& pos) {
  if (pos >= text.size()) return std::nullopt;
  const auto b0 = static_cast<unsigned char>(text[pos]);
  size_t len;
  char32_t ch;
  char32_t min;
  if (b0 < 0x80) {
    ++pos;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, ch = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, ch = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, ch = b0 & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  // The whole sequence must be present before continuation bytes are read.
  if (text.size() - pos < len) return std::nullopt;
  for (size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(text[pos + i]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    ch = (ch << 6) | (b & 0x3F);
  }
  // Rejects overlong forms, surrogates and values above U+10FFFF.
  if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
  pos += len;
  return ch;
}

bool IsValidUtf8(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    if (!DecodeUtf8(text, pos)) return false;
  }
  return true;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  AppendUtf16AsUtf8(out, text);
  return out;
}

void AppendUtf16AsUtf8(std::string& out, std::u16string_view text) {
  // Three bytes a unit is the most any unit or surrogate pair needs.
  const size_t start = out.size();
  out.resize(start + 3 * text.size());
  char* const begin = out.data() + start;
  char* end = begin;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t ch = text[i];
    // Only a high surrogate followed by a low one combines. For example, D83D DE00 gives 0x10000 +
    // 0xF400 + 0x200 = U+1F600, and a lone surrogate becomes U+FFFD.
    if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ch = 0x10000 + ((ch - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    end = EncodeUtf8(ch, end);
  }
  // Shrinks to the bytes actually written.
  out.resize(start + static_cast<size_t>(end - begin));
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    auto ch = DecodeUtf8(text, pos);
    if (!ch) return std::nullopt;
    // Splits back into a pair: U+1F600 less 0x10000 is 0xF600, giving D800 + 0x3D = D83D and DC00
    // + 0x200 = DE00.
    if (*ch >= 0x10000) {
      const char32_t v = *ch - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(*ch));
    }
  }
  return out;
}

}  // namespace tavel
