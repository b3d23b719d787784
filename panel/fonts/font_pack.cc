/*
 * Builds and parses font packages in the fixed layout the header describes. WriteFontPack appends
 * the fields in layout order, padding text with zero bytes and numbers with leading zeros, and
 * FontPackReader::Read consumes the same fields in the same order. Read never reads a font's bytes
 * itself: it hands the stream to the sink and then adds the declared size to its offset, so that
 * offset is right only when the sink took exactly that many bytes. A failed step is reported by
 * its PackRead number together with the offset at which that step began.
 */
#include "panel/fonts/font_pack.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace tavel::fonts {
namespace {

// gcount counts what a short read did get, so a stream that ends inside a field gives false
// instead of a partly filled buffer.
bool ReadExactly(std::istream& in, char* buffer, size_t size) {
  in.read(buffer, static_cast<std::streamsize>(size));
  return static_cast<size_t>(in.gcount()) == size;
}

// Reads one fixed-width field of N characters. A field of only blanks or zero bytes is refused
// rather than read as zero, and so is one where from_chars stops early: "00000000x" stops at the
// 'x', so the count read fails with FCT004.
template <size_t N>
bool ReadDecimal(std::istream& in, uint64_t& value) {
  char digits[N];
  if (!ReadExactly(in, digits, N)) return false;
  // Blanks pad the field on either side; anything else than digits makes it unreadable.
  size_t start = 0, end = N;
  while (start < end && digits[start] == ' ') ++start;
  while (end > start && (digits[end - 1] == ' ' || digits[end - 1] == '\0')) --end;
  if (start == end) return false;
  auto [ptr, error] = std::from_chars(digits + start, digits + end, value);
  return error == std::errc() && ptr == digits + end;
}

std::string Padded(std::string_view text, size_t size) {
  std::string out(text.substr(0, size));
  out.resize(size, '\0');
  return out;
}

// Pads with leading zeros to a fixed width; for example, 2 in 9 digits gives "000000002". The
// value must have at most `digits` digits, which WriteFontPack checks before each call.
std::string Decimal(uint64_t value, size_t digits) {
  std::string text = std::to_string(value);
  return std::string(digits - text.size(), '0') + text;
}

}  // namespace

std::string PackErrorText(PackRead read) {
  char text[40];
  std::snprintf(text, sizeof text, "Quorel Font Error: FCT%03d", static_cast<int>(read));
  return text;
}

// The limit is kFontNameSize - 1 = 31 bytes, so an entry keeps a zero after the name. The
// leading-dot test also refuses "." and "..".
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.front() == '.' || name.size() > kFontNameSize - 1) return false;
  for (unsigned char c : name) {
    if (c < 32 || c == '/' || c == '\\' || c == 127) return false;
  }
  return true;
}

std::string_view FitPackageName(std::string_view name) {
  if (name.size() <= kPackNameSize) return name;
  // name[kPackNameSize] is the first byte cut off. While it is a UTF-8 continuation byte, the cut
  // falls inside a character, so end moves back to that character's lead byte. With 33 ASCII bytes
  // followed by a 3-byte character, bytes 35 and 34 are continuation bytes and the cut lands at
  // 33.
  size_t end = kPackNameSize;
  // Back off continuation bytes so that the character they belong to goes whole.
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

Result<std::string> WriteFontPack(std::string_view package_name, std::string_view field,
                                  const std::vector<PackedFont>& fonts) {
  if (fonts.size() > 999'999'999u) return Error{"Too many fonts for one package"};
  std::string pack(kPackBlockSize, '\0');
  pack += Padded(FitPackageName(package_name), kPackNameSize);
  std::string stored = Padded(field, kPackFieldSize);
  // Adding 9 wraps modulo 256. The zero padding is stored as 9s too, and the reader takes 9 off
  // all ten bytes.
  for (char& c : stored) c = static_cast<char>(static_cast<unsigned char>(c) + 9);
  pack += stored;
  pack += Decimal(fonts.size(), kPackCountDigits);
  for (const auto& font : fonts) {
    if (!IsPlainFileName(font.name)) return Error{"Not a plain font file name: " + font.name};
    if (font.bytes.size() > 99'999'999u) return Error{"Font too large for a package: " + font.name};
    pack += Decimal(font.bytes.size(), kFontSizeDigits);
    // A name of at most 31 bytes leaves at least three zero bytes in the 34-byte entry, and the
    // reader stops at the first of them.
    std::string entry(kFontEntrySize, '\0');
    for (size_t i = 0; i < font.name.size(); ++i) {
      entry[i] = static_cast<char>(static_cast<unsigned char>(font.name[i]) + 128);
    }
    pack += entry;
    pack += font.bytes;
  }
  return pack;
}

FontPackReader::Outcome FontPackReader::Read(std::istream& in, const FontSink& on_font) {
  Outcome outcome;
  uint64_t offset = 0;
  auto fail = [&](PackRead read) {
    outcome.errors.push_back(PackErrorText(read));
    outcome.errorOffset = offset;
    return outcome;
  };
  char block[kPackBlockSize];
  if (!ReadExactly(in, block, sizeof block)) return fail(PackRead::kBlock);
  offset += sizeof block;
  char name[kPackNameSize];
  if (!ReadExactly(in, name, sizeof name)) return fail(PackRead::kName);
  offset += sizeof name;
  outcome.header.name.assign(name, strnlen(name, sizeof name));
  char field[kPackFieldSize];
  if (!ReadExactly(in, field, sizeof field)) return fail(PackRead::kField);
  offset += sizeof field;
  for (char c : field) outcome.header.field.push_back(static_cast<char>(static_cast<unsigned char>(c) - 9));
  uint64_t count = 0;
  if (!ReadDecimal<kPackCountDigits>(in, count)) return fail(PackRead::kCount);
  offset += kPackCountDigits;
  outcome.header.count = static_cast<uint32_t>(count);

  for (uint64_t i = 0; i < count; ++i) {
    uint64_t size = 0;
    if (!ReadDecimal<kFontSizeDigits>(in, size)) return fail(PackRead::kSize);
    offset += kFontSizeDigits;
    char entry[kFontEntrySize];
    if (!ReadExactly(in, entry, sizeof entry)) return fail(PackRead::kEntry);
    offset += kFontEntrySize;
    std::string font_name;
    for (size_t k = 0; k < kFontNameSize && entry[k] != '\0'; ++k) {
      font_name.push_back(static_cast<char>(static_cast<unsigned char>(entry[k]) - 128));
    }
    // The size comes straight from the package, so the sink decides how much it is willing to
    // copy. A sink error is passed on verbatim, with the offset where the font's bytes begin.
    Status handed = on_font(font_name, size, in);
    if (!handed) {
      outcome.errors.push_back(handed.error().message);
      outcome.errorOffset = offset;
      return outcome;
    }
    offset += size;
    ++outcome.fonts_read;
  }
  return outcome;
}

}  // namespace tavel::fonts
