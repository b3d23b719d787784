// Glyph-by-glyph conversion of one text run between 8-bit Tamil encodings, and the writer
// of Unicode escapes for runs whose target is Unicode.
#pragma once

#include <string>
#include <string_view>

#include "rtfconv/glyph_records.h"
#include "tavel/result.h"

namespace tavel::rtf {

// Appends the conversion of `run` from `source` to `target` to `out`. `target` is the
// effective target: for Unicode output convert to TSCII 1.7 first and then call
// AppendTsciiAsUnicodeEscapes. Every byte of the run is converted, zero bytes included.
void AppendConvertedRun(std::string_view run, const GlyphRecord& source,
                        const GlyphRecord& target, std::string& out);

// Appends TSCII 1.7 bytes as RTF text: Tamil letters as "\uN?" escapes with prefix vowel
// signs moved behind their consonant; any other byte is written as escaped RTF text.
void AppendTsciiAsUnicodeEscapes(std::string_view tscii, std::string& out);
std::string TsciiToUnicodeEscapes(std::string_view tscii);

// Appends bytes as RTF text: "\", "{" and "}" escaped, control bytes and bytes from 0x80
// up as "\'hh".
void AppendRtfText(std::string_view bytes, std::string& out);

// Converts a run between two tags. For the target "U_TA" the result is RTF text (Unicode
// escapes); for every other target it is bytes in the target encoding. An unknown tag
// gives "Unrecognised Encoding : <tag>".
Result<std::string> ConvertRun(std::string_view run, std::string_view source_tag,
                               std::string_view target_tag);

// Reusable converter for one (source, target) pair; holds its scratch space so that
// converting many runs allocates nothing once warmed up.
class RunConverter {
 public:
  // `target` is the user's target record ("U_TA" included).
  RunConverter(const GlyphRecord* source, const GlyphRecord* target);
  void Reset(const GlyphRecord* source, const GlyphRecord* target);

  // Appends the run converted and written as RTF text to `out`. A run of a Unicode Tamil
  // source ("U_TA") is in the one-byte form: ASCII as itself, U+0B80..U+0BFF as the low
  // byte; it stays Unicode for the Unicode target and goes letter by letter through TSCII
  // 1.7 to the others. A Tamil character no table spells is kept as its Unicode escape.
  void AppendAsRtf(std::string_view run, std::string& out);

 private:
  void AppendUnicodeAsRtf(std::string_view one_byte, std::string& out);
  void AppendEightBitAsRtf(std::string_view bytes, std::string& out);

  const GlyphRecord* source_;
  const GlyphRecord* target_;
  bool unicode_ = false;         // the target is Unicode
  bool unicodeSource_ = false;
  std::string scratch_;
  std::string tscii_;
};

// Appends one-byte Unicode Tamil as RTF text: bytes from 0x80 up as "\uN?" escapes of
// U+0B80..U+0BFF, ASCII as escaped RTF text.
void AppendOneByteTamilAsRtf(std::string_view one_byte, std::string& out);

}  // namespace tavel::rtf
