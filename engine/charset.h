// Encoding and layout names, the letter-code alphabet and the character tables that spell
// every Tamil letter in every encoding the engine types in.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tavel::engine {

// Encoding numbers as the engine, its menus and the other programs exchange them.
enum Encoding : int {
  kRomanised = 0,
  kTavel = 1,
  kTscii = 2,
  kTab = 3,
  kTam = 4,
  kQuorel6 = 5,
  kUnicodeTamil = 6,
  kUnicodeDevanagari = 7,
  kUnicodeTelugu = 8,
  kUnicodeMalayalam = 9,
  kUnicodeBengali = 10,
  kUnicodeGujarati = 11,
  kUnicodeGurmukhi = 12,
  kTscii16 = 13,  // a name for the converters only; nothing is typed in it
};
inline constexpr int kEncodingCount = 14;

// Keyboard layout numbers.
enum Layout : int {
  kLayoutTavel = 0,
  kLayoutTamil99 = 1,
  kLayoutTamil97 = 2,
  kLayoutMylai98 = 3,
  kLayoutNewTypewriter = 4,
  kLayoutOldTypewriter = 5,
  kLayoutTavelIndic = 6,
  kLayoutQuorel6 = 7,
};
inline constexpr int kLayoutCount = 8;

// "Romanised", "Tavel", "TSCII", ... "TSCII 1.6"; empty for a number outside 0..13.
std::string_view EncodingName(int encoding);
// "Tavel", "Tamil99", ... "Quorel-6"; empty for a number outside 0..7.
std::string_view LayoutName(int layout);

// The number whose name equals `name` (ASCII case-insensitive), or -1.
int EncodingByName(std::string_view name);
int LayoutByName(std::string_view name);

// Letter codes. A consonant code's position in kConsonantCodes is its table row; a vowel
// code's position in kVowelCodes is its table column.
inline constexpr std::string_view kConsonantCodes = "akcdtpRyrlvzLgGNwmnjsShxW1234567^";
inline constexpr std::string_view kVowelCodes = "aAiIuUeEXoOQq";
inline constexpr int kTableRows = 37;  // rows 33..36 exist but are always empty
inline constexpr int kTableColumns = 13;
inline constexpr std::size_t kMaxCellBytes = 11;

// True for the encodings that have a character table (0..6).
constexpr bool HasTable(int encoding) { return encoding >= 0 && encoding <= kUnicodeTamil; }
// True for the encodings whose units are UTF-16 (6..12).
constexpr bool IsUnicodeEncoding(int encoding) {
  return encoding >= kUnicodeTamil && encoding <= kUnicodeGurmukhi;
}

// The spelling of one letter: consonant code (0 counts as "a", no consonant) with vowel
// code, in `encoding`. Empty for codes outside the alphabets, for empty cells and for
// encodings without a table. The view points into static data; nothing is allocated.
// Encoding 6 spells the low bytes of U+0B80..U+0BFF; ToUnits restores the high byte.
std::string_view Spell(char consonant, char vowel, int encoding);

// The cell at a table position (row 0..36, column 0..12), empty outside the table.
std::string_view Cell(int row, int column, int encoding);

// Output units for spelled bytes. Encodings 0..5: each byte is one 8-bit character (the
// unit holds the byte value). Encodings 6..12: each byte is an offset into the script's
// Unicode block; with a Tamil layout and encoding 6 the bytes below 0x80 (the ASCII that
// symbol keys type) stay themselves. Writes at most out.size() units and returns how many
// it wrote.
std::size_t ToUnits(std::string_view bytes, int encoding, int layout, std::span<char16_t> out);
std::u16string ToUnits(std::string_view bytes, int encoding, int layout);

}  // namespace tavel::engine
