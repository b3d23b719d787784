/*
 * ASCII-only text helpers: trimming, splitting lines ended by CR, LF or CRLF, joining with CRLF,
 * case-insensitive comparison that folds only A–Z, hex output and markup escaping. Bytes outside
 * ASCII pass through unchanged, and returned string_views point into the caller's text.
 */
#include "tavel/text.h"

#include <algorithm>

namespace tavel {
namespace {

// Only A–Z changes; every other byte, including those above 0x7F, is returned unchanged, whatever
// the locale.
constexpr char FoldCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char RaiseCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

template <class Strip>
std::string_view TrimWhere(std::string_view text, Strip strip) {
  while (!text.empty() && strip(text.front())) text.remove_prefix(1);
  while (!text.empty() && strip(text.back())) text.remove_suffix(1);
  return text;
}

// For example, "a\r\nb\n\nc" gives "a", "b", "" and "c". A final terminator adds no empty line,
// and empty text gives none.
template <class Each>
void ForEachLine(std::string_view text, Each each) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      each(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) each(text.substr(start));
}

}  // namespace

std::string_view Trim(std::string_view text) {
  // The unsigned cast strips bytes 0x00–0x20 but keeps bytes of 0x80 and above, which would be
  // negative as char.
  return TrimWhere(text, [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// Strips only spaces and tabs, so CR and LF stay.
std::string_view TrimBlanks(std::string_view text) {
  return TrimWhere(text, [](char c) { return c == ' ' || c == '\t'; });
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  ForEachLine(text, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}

std::vector<std::string> SplitLinesCopied(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

// CRLF goes between lines, with none after the last, and an empty vector gives "". A trailing
// empty line leaves a final CRLF, which SplitLines reads back as no line.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += "\r\n";
    out += lines[i];
  }
  return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldCase(x) == FoldCase(y);
         });
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  // An empty part matches at position 0, even in empty text.
  for (size_t i = 0; i + part.size() <= text.size(); ++i) {
    if (StartsWithIgnoringCase(text.substr(i), part)) return true;
  }
  return false;
}

// Folded bytes compare as unsigned, so bytes above 0x7F sort after ASCII. For example, "ABC" <
// "abd", and a prefix sorts before the longer text.
bool LessIgnoringCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(FoldCase(x)) < static_cast<unsigned char>(FoldCase(y));
  });
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = FoldCase(c);
  return out;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = RaiseCase(c);
  return out;
}

// High nibble first: byte 0xA7 gives "a7", or "A7" with kUpper.
void AppendHexByte(std::string& out, unsigned char byte, HexLetters letters) {
  const char* digits = letters == HexLetters::kUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  out += digits[byte >> 4];
  out += digits[byte & 15];
}

std::string HexDump(std::string_view bytes, HexLetters letters) {
  std::string out;
  // Two digits per byte plus one space between bytes gives n*3-1. Empty input skips this, since
  // 0*3-1 would wrap.
  if (!bytes.empty()) out.reserve(bytes.size() * 3 - 1);
  for (const char b : bytes) {
    if (!out.empty()) out += ' ';
    AppendHexByte(out, static_cast<unsigned char>(b), letters);
  }
  return out;
}

// Returns -1 for any character that is not a hex digit.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only <, >, & and " are replaced; an apostrophe passes through.
void AppendMarkupEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

std::string MarkupEscaped(std::string_view text) {
  std::string out;
  AppendMarkupEscaped(out, text);
  return out;
}

}  // namespace tavel
