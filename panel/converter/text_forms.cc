/*
 * Turns the byte-coded text a matrix conversion produces into the form written out: raw bytes,
 * UTF-8, or little-endian UTF-16 after a byte-order mark. In converted text a zero byte starts a
 * two-byte escape whose second byte is a CP1252 code, another zero, or some other code counted as
 * unconverted. LetterBytes collects the high bytes a matrix spells letters with, and
 * MakePassThrough uses the source and target sets to choose what each high byte becomes.
 * TextWriter keeps one state across calls, whether the last character was a CR, so a lone LF in
 * UTF-16 gains its CR. Start writes the mark and so comes before any text.
 */
#include "panel/converter/text_forms.h"

#include <algorithm>
#include <cstring>

#include "tavel/cp1252.h"
#include "tavel/utf.h"
#include "tavel/one_byte_tamil.h"

namespace tavel {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// MakePassThrough treats a byte whose CP1252 mapping lands in 0x80 to 0x9F like a letter byte.
bool IsC1Control(char32_t c) { return c >= 0x80 && c < 0xA0; }

// Only bytes from 0x80 up are marked, so ASCII entries of the set stay false.
void AddBytes(std::string_view text, std::array<bool, 256>& into) {
  for (unsigned char b : text) {
    if (b >= 0x80) into[b] = true;
  }
}

}  // namespace

std::array<bool, 256> LetterBytes(const MTX& mtx) {
  std::array<bool, 256> letters{};
  for (const auto& row : mtx.matrix) {
    for (const std::string& cell : row) {
      // Cells holding the undefined tag spell nothing, so the tag's bytes are not counted as
      // letters.
      if (cell != mtx.undefinedTag) AddBytes(cell, letters);
    }
  }
  for (const auto& row : mtx.replacement) {
    for (const std::string& text : row) AddBytes(text, letters);
  }
  return letters;
}

PassThrough MakePassThrough(const MTX& source, bool sourceUnicode, const MTX& target,
                            bool targetUnicode) {
  PassThrough pass;
  pass.unspelled = std::string(kUnconvertedEscape);
  // A zero byte maps to the zero-zero escape, which Converted turns back into one literal zero.
  pass.bytes[0] = std::string("\0\0", 2);
  const std::array<bool, 256> sourceLetters = LetterBytes(source);
  const std::array<bool, 256> targetLetters = LetterBytes(target);
  for (int b = 0x80; b < 0x100; ++b) {
    // In one-byte Unicode every high byte is Tamil; one that spells no letter is a sign,
    // digit or symbol the matrices do not know.
    const bool piece = sourceUnicode || sourceLetters[b] || IsC1Control(Cp1252ToUnicode(static_cast<unsigned char>(b)));
    // A source piece, or a byte a byte-coded target would read as a letter, becomes the unspelled
    // escape. For a Unicode target any other high byte becomes zero plus itself, which Converted
    // writes as its CP1252 character.
    if (piece || (!targetUnicode && targetLetters[b])) {
      pass.bytes[b] = pass.unspelled;
    } else if (targetUnicode) {
      pass.bytes[b] = std::string{'\0', static_cast<char>(b)};
    }
  }
  return pass;
}

TextWriter::TextWriter(OutputForm form, const std::array<bool, 256>& targetLetters)
    : form_(form), targetLetters_(targetLetters) {}

void TextWriter::Start(std::string& out) {
  if (form_ == OutputForm::kUtf16) out.append("\xFF\xFE");
}

void TextWriter::Unicode(char32_t c, std::string& out) {
  if (form_ == OutputForm::kUtf8) {
    AppendUtf8(out, c);
    return;
  }
  if (c == '\n' && !afterCr_) out.append("\r\0", 2);
  afterCr_ = c == '\r';
  auto unit = [&out](char16_t u) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  };
  // Example: U+1F600 less 0x10000 is 0xF600, giving high unit 0xD800+0x3D = 0xD83D and low unit
  // 0xDC00+0x200 = 0xDE00.
  if (c >= 0x10000 && c <= 0x10FFFF) {
    c -= 0x10000;
    unit(static_cast<char16_t>(0xD800 + (c >> 10)));
    unit(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    unit(static_cast<char16_t>(c));
  }
}

uint64_t TextWriter::Converted(std::string_view text, std::string& out) {
  uint64_t unconverted = 0;
  // Byte output copies the runs between zero bytes and turns a zero-zero escape back into a zero.
  // Any other escape becomes '?' and is counted as unconverted.
  if (form_ == OutputForm::kBytes) {
    while (!text.empty()) {
      const void* zero = std::memchr(text.data(), '\0', text.size());
      const size_t run = zero ? static_cast<size_t>(static_cast<const char*>(zero) - text.data()) : text.size();
      out.append(text.substr(0, run));
      if (run == text.size()) break;
      if (run + 1 == text.size()) {  // a zero byte cut from its escape: kept as it is
        out.push_back('\0');
        break;
      }
      const char code = text[run + 1];
      if (code == '\0') {
        out.push_back('\0');
      } else {
        out.push_back('?');
        ++unconverted;
      }
      text.remove_prefix(run + 2);
    }
    return unconverted;
  }
  // Every byte of `text` gives at most four bytes (a line feed in UTF-16 with its CR, a
  // Tamil letter in UTF-8 three); an escape takes two bytes and gives at most four.
  const size_t start = out.size();
  out.resize(start + text.size() * 4);
  char* o = out.data() + start;
  const bool utf8 = form_ == OutputForm::kUtf8;
  auto put = [&](char32_t c) {  // a character from an escape (never a line end)
    std::string encoded;
    if (utf8) {
      AppendUtf8(encoded, c);
    } else {
      Unicode(c, encoded);
    }
    o = std::copy(encoded.begin(), encoded.end(), o);
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // A zero as the last byte has no code after it, so it falls to the branches below as a plain
    // byte.
    if (b == 0 && i + 1 < text.size()) {
      const auto code = static_cast<unsigned char>(text[++i]);
      // Codes from 0x80 come from the pass-through table and map through CP1252. Code zero is a
      // literal zero, and any other code becomes U+FFFD and is counted.
      if (code >= 0x80) {
        put(Cp1252ToUnicode(code));
      } else if (code == 0) {
        put(0);
      } else {
        put(kReplacement);
        ++unconverted;
      }
    } else if (utf8) {
      // Example: byte 0x95 becomes U+0B95, written E0 AE 95; byte 0xC2 becomes U+0BC2, written E0
      // AF 82.
      if (b < 0x80) {
        *o++ = static_cast<char>(b);
      } else {
        // U+0B80 + (b - 0x80), the Tamil block: E0 AE/AF xx.
        *o++ = '\xE0';
        *o++ = static_cast<char>(b < 0xC0 ? 0xAE : 0xAF);
        *o++ = static_cast<char>(0x80 | (b & 0x3F));
      }
    } else {
      // This branch keeps the same CR state as Unicode(), so line ends stay consistent across
      // calls that mix the two.
      if (b == '\n' && !afterCr_) {
        *o++ = '\r';
        *o++ = '\0';
      }
      afterCr_ = b == '\r';
      *o++ = static_cast<char>(b);
      *o++ = OneByteTamilHighByte(b);
    }
  }
  // Trims the worst-case buffer down to the bytes actually written.
  out.resize(static_cast<size_t>(o - out.data()));
  return unconverted;
}

bool TextWriter::Character(char32_t c, bool inTag, std::string& out) {
  if (form_ != OutputForm::kBytes) {
    Unicode(c, out);
    return true;
  }
  const std::optional<unsigned char> byte = UnicodeToCp1252(c);
  // A byte target takes a character only if CP1252 has it and it cannot be read back as a letter.
  // ASCII and tag text always pass, while a high byte passes only if the target spells nothing
  // with it.
  if (byte && (*byte < 0x80 || inTag || !targetLetters_[*byte])) {
    out.push_back(static_cast<char>(*byte));
    return true;
  }
  out.push_back('?');
  return false;
}

void TextWriter::TagBytes(std::string_view bytes, std::string& out) {
  if (form_ == OutputForm::kBytes) {
    out.append(bytes);
    return;
  }
  // Tag bytes are CP1252, mapped one by one into Unicode for the Unicode forms.
  for (unsigned char b : bytes) Unicode(Cp1252ToUnicode(b), out);
}

std::string Utf16BytesToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  // Whole pairs only: an odd last byte is dropped.
  const size_t units = bytes.size() / 2;
  auto unit = [&](size_t i) -> char16_t {
    const auto a = static_cast<unsigned char>(bytes[2 * i]), b = static_cast<unsigned char>(bytes[2 * i + 1]);
    return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  for (size_t i = 0; i < units; ++i) {
    const char16_t u = unit(i);
    // A high surrogate followed by a low one combines into one code point, and any unpaired
    // surrogate becomes U+FFFD.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
      const char16_t low = unit(i + 1);
      if (low >= 0xDC00 && low < 0xE000) {
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    AppendUtf8(out, u >= 0xD800 && u < 0xE000 ? kReplacement : u);
  }
  return out;
}

bool OpensTag(std::string_view text) {
  // A tag needs '<' followed by a letter, '/', '!' or '?', so a lone '<' or "< b" stays plain
  // text.
  if (text.size() < 2 || text[0] != '<') return false;
  const auto c = static_cast<unsigned char>(text[1]);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' || c == '!' || c == '?';
}

}  // namespace tavel
