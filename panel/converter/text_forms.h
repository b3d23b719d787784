// How converted text reaches the output: as 8-bit bytes, UTF-8 or UTF-16, with the
// characters a target cannot hold counted instead of garbled.
//
// The line conversion marks what it cannot convert with two-byte escapes that begin with a
// zero byte (a zero byte of the text itself is escaped too); TextWriter resolves them:
//   00 00   a zero byte of the text
//   00 01   a character that could not be converted
//   00 b    (b >= 80) the Windows-1252 character of the source byte b
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "matrix/convert.h"
#include "matrix/mtx.h"

namespace tavel {

enum class OutputForm : uint8_t {
  kBytes,  // 8-bit text, the target's bytes
  kUtf8,   // Unicode as UTF-8 without a byte-order mark, line ends as in the source
  kUtf16,  // Unicode as UTF-16 little-endian with a byte-order mark and CR LF line ends
};

inline constexpr std::string_view kUnconvertedEscape{"\0\x01", 2};

// The bytes (80 and above) a matrix spells letters with.
std::array<bool, 256> LetterBytes(const MTX& mtx);

// What the line conversion writes for bytes that spell no letter and for letters the target
// cannot spell. An 8-bit source's byte that is no part of its letters is the Windows-1252
// character it stands for (quotes, dashes, ©, ...): a Unicode target gets that character,
// an 8-bit target the same byte unless it spells letters with it. ASCII always passes.
// Everything else is unconverted.
PassThrough MakePassThrough(const MTX& source, bool sourceUnicode, const MTX& target,
                            bool targetUnicode);

// Appends converted text in the output form and counts what could not be converted.
// Unconverted characters come out as '?' (8-bit) or U+FFFD.
class TextWriter {
 public:
  // `targetLetters`: for an 8-bit target, the bytes it spells letters with.
  TextWriter(OutputForm form, const std::array<bool, 256>& targetLetters);

  OutputForm form() const { return form_; }
  // What the output starts with: the byte-order mark of UTF-16.
  void Start(std::string& out);
  // The line conversion's output (one-byte Unicode Tamil for a Unicode target); returns how
  // many characters of it could not be converted.
  uint64_t Converted(std::string_view text, std::string& out);
  // One character of a Unicode source that is not Tamil. Inside an HTML tag an 8-bit target
  // takes any Windows-1252 character; in text only where it spells no letter. False when it
  // could not be written (the substitute was).
  bool Character(char32_t c, bool inTag, std::string& out);
  // The bytes of an 8-bit source's tag, unchanged in an 8-bit output and as their
  // Windows-1252 characters in Unicode.
  void TagBytes(std::string_view bytes, std::string& out);

 private:
  void Unicode(char32_t c, std::string& out);

  OutputForm form_;
  std::array<bool, 256> targetLetters_;
  bool afterCr_ = false;  // UTF-16: the last character written was a carriage return
};

// UTF-16 text (without its byte-order mark) as UTF-8; an unpaired surrogate becomes U+FFFD
// and an odd last byte is dropped.
std::string Utf16BytesToUtf8(std::string_view bytes, bool bigEndian);

// Whether a '<' at the start of `text` opens an HTML tag: a letter, '/', '!' or '?' follows.
bool OpensTag(std::string_view text);

}  // namespace tavel
