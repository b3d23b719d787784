/*
 * Holds the encoding and layout names and builds, at compile time, one character table for each
 * encoding 0..6. In each table the row is a consonant code, the column a vowel code, and the cell
 * the bytes that spell that letter. The 8-bit tables are assembled by BuildEightBit from
 * per-letter cells plus prefix and suffix signs. Quorel-6 is the Tavel table with some bytes
 * remapped, Romanised spells the codes themselves, and Unicode Tamil stores low bytes of its
 * block. Spell turns codes into a row and column through compile-time index arrays and reads the
 * cell. ToUnits then widens the bytes into UTF-16 units.
 */
#include "engine/charset.h"

#include <algorithm>
#include <array>

#include "tavel/one_byte_tamil.h"
#include "tavel/text.h"

namespace tavel::engine {
namespace {

// A name's position is its encoding number, so the order must follow the Encoding enum exactly.
constexpr std::array<std::string_view, kEncodingCount> kEncodingNames = {
    "Romanised",
    "Tavel",
    "TSCII",
    "TAB - TamilNet99 Bilingual",
    "TAM - TamilNet99 Monolingual",
    "Quorel-6",
    "Unicode Tamil",
    "Unicode Devanagari",
    "Unicode Telugu",
    "Unicode Malayalam",
    "Unicode Bengali",
    "Unicode Gujarati",
    "Unicode Gurmukhi",
    "TSCII 1.6",
};

constexpr std::array<std::string_view, kLayoutCount> kLayoutNames = {
    "Tavel",          "Tamil99",        "Tamil97",     "Mylai98",
    "New Typewriter", "Old Typewriter", "Tavel Indic", "Quorel-6",
};

// One table cell: up to 11 bytes and a terminating zero, as the tables have always held.
struct CellBytes {
  // There is room for one byte more than kMaxCellBytes, and it stays zero. Append drops any byte
  // past the limit, so an over-long concatenation is cut short without any error.
  char bytes[kMaxCellBytes + 1] = {};
  unsigned char size = 0;

  constexpr void Append(char b) {
    if (size < kMaxCellBytes) bytes[size++] = b;
  }
  constexpr void Append(const CellBytes& other) {
    for (unsigned i = 0; i < other.size; ++i) Append(other.bytes[i]);
  }
  constexpr std::string_view View() const { return {bytes, size}; }
};

using Table = std::array<std::array<CellBytes, kTableColumns>, kTableRows>;

// The order follows kVowelCodes "aAiIuUeEXoOQq": X is the ai column, Q the au column and q the
// pulli column, which is 12.
enum Column { kA = 0, kAA, kI, kII, kU, kUU, kE, kEE, kAI, kO, kOO, kAU, kPulli };
// Table rows 1..23 hold the consonants k through x. Row 0 holds the independent vowels. In
// kConsonantCodes, W is at 24, the cluster codes 1..7 at 25..31 and ^ at 32.
constexpr int kLetterRows = 23;  // k .. x
constexpr int kRowW = 24;
constexpr int kFirstClusterRow = 25;
constexpr int kBareSignRow = 32;

// Returns -1 for anything that is not a hex digit, which is how Hex spots malformed data.
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "8D 91" -> the two bytes; "-" or "" -> empty. Malformed data stops compilation.
constexpr CellBytes Hex(std::string_view text) {
  // A lone "-" and an empty string both give an empty cell, which Cell and Spell then return as an
  // empty view.
  CellBytes cell;
  if (text == "-") return cell;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    // This catches an odd digit count or a non-hex character. A throw reached while a constexpr
    // table is being initialised makes that initialiser non-constant, so the build fails.
    if (i + 1 >= text.size() || HexDigit(text[i]) < 0 || HexDigit(text[i + 1]) < 0) {
      throw "bad hex byte in a character table";
    }
    cell.Append(static_cast<char>(HexDigit(text[i]) * 16 + HexDigit(text[i + 1])));
    i += 2;
  }
  return cell;
}

// The third part defaults to empty, so the same helper joins two or three pieces.
constexpr CellBytes Concat(const CellBytes& a, const CellBytes& b, const CellBytes& c = {}) {
  CellBytes out = a;
  out.Append(b);
  out.Append(c);
  return out;
}

// An 8-bit visual-order encoding: the cells given per letter, and the prefix and suffix
// signs from which the remaining vowel columns of the letter rows are made.
struct EightBitData {
  std::string_view letters[kLetterRows][6];  // columns a, i, I, u, U, q
  std::string_view vowels[kTableColumns];    // row a
  std::string_view signs[kTableColumns];     // row ^
  std::string_view w;                        // W in columns a and q
  std::string_view clusters[7];              // rows 1..7, column q
  std::string_view signA, prefixE, prefixLongE, prefixAi, signAu;
};

// Letter r of the data goes to table row r+1, because row 0 holds the vowels. Six columns are
// taken as given. The other seven are made in visual order: a prefix sign before the bare
// consonant cell and/or a sign after it. Cells the data does not give, such as W and the cluster
// rows outside the a and pulli columns, stay empty.
constexpr Table BuildEightBit(const EightBitData& d) {
  Table t{};
  const CellBytes a = Hex(d.signA), e = Hex(d.prefixE), ee = Hex(d.prefixLongE),
                  ai = Hex(d.prefixAi), au = Hex(d.signAu);
  for (int r = 0; r < kLetterRows; ++r) {
    auto& row = t[r + 1];
    const CellBytes c = Hex(d.letters[r][0]);
    row[kA] = c;
    row[kI] = Hex(d.letters[r][1]);
    row[kII] = Hex(d.letters[r][2]);
    row[kU] = Hex(d.letters[r][3]);
    row[kUU] = Hex(d.letters[r][4]);
    row[kPulli] = Hex(d.letters[r][5]);
    // With the Tavel data, row k (base "8D") and signA "91" give the long-a cell 8D 91.
    row[kAA] = Concat(c, a);
    row[kE] = Concat(e, c);
    row[kEE] = Concat(ee, c);
    row[kAI] = Concat(ai, c);
    // The o forms wrap the consonant between the e or long-e prefix and the a sign. The au form
    // puts the e prefix in front and the au sign after.
    row[kO] = Concat(e, c, a);
    row[kOO] = Concat(ee, c, a);
    row[kAU] = Concat(e, c, au);
  }
  for (int col = 0; col < kTableColumns; ++col) {
    t[0][col] = Hex(d.vowels[col]);
    // Row 0 takes the independent vowels and row 32 the bare signs. A "-" leaves that sign cell
    // empty.
    t[kBareSignRow][col] = Hex(d.signs[col]);
  }
  t[kRowW][kA] = t[kRowW][kPulli] = Hex(d.w);
  // Cluster codes 1..7 are rows 25..31, and each has only a pulli cell.
  for (int k = 0; k < 7; ++k) t[kFirstClusterRow + k][kPulli] = Hex(d.clusters[k]);
  return t;
}

// clang-format off
constexpr EightBitData kTavelData = {
    .letters = {
        {"8D", "8E", "8F", "90", "98", "99"},                 // k
        {"9C", "9D", "9E", "9F", "A1", "A2"},                 // c
        {"A5", "A6", "A7", "A8", "A9", "AA"},                 // d
        {"B0", "B1", "B2", "B3", "B3 96", "B4"},              // t
        {"BA", "BB", "BC", "BD", "BE", "BF"},                 // p
        {"E9", "EA", "EB", "EC", "EC 96", "ED"},              // R
        {"C6", "C7", "C8", "C9", "CA", "CB"},                 // y
        {"CC", "CD", "CE", "CF", "D0", "D1"},                 // r
        {"D2", "D3", "D4", "D5", "D5 96", "D6"},              // l
        {"D7", "D8", "D9", "DA", "DB", "DC"},                 // v
        {"DD", "DE", "DF", "E0", "E1", "E2"},                 // z
        {"E3", "E4", "E5", "E6", "E7", "E8"},                 // L
        {"9A", "9A 92", "9A 93", "9A 94", "9A 95", "9B"},     // g
        {"A3", "A3 92", "A3 93", "A3 94", "A3 95", "A4"},     // G
        {"AB", "AC", "AD", "AE", "AE 96", "AF"},              // N
        {"B5", "B6", "FF", "B8", "B8 96", "B9"},              // w
        {"C0", "C1", "C2", "C3", "C4", "C5"},                 // m
        {"EE", "EF", "F0", "F1", "F1 96", "F2"},              // n
        {"F3", "F3 92", "F3 93", "F3 94", "F3 95", "F4"},     // j
        {"F5", "F5 92", "F5 93", "F5 94", "F5 95", "F6"},     // s
        {"F7", "F7 92", "F7 93", "F7 94", "F7 95", "F8"},     // S
        {"F9", "F9 92", "F9 93", "F9 94", "F9 95", "FA"},     // h
        {"FB", "FB 92", "FB 93", "FB 94", "FB 95", "FC"},     // x
    },
    .vowels = {"81", "82", "83", "84", "85", "86", "87", "88", "89", "8A", "8B", "8A E3", "8C"},
    .signs = {"5E", "-", "-", "93", "94", "95", "97", "FE", "80", "-", "-", "-", "5E"},
    .w = "FD",
    .clusters = {"ED ED", "B9 B4", "AF AA", "F2 ED", "AA AA", "B4 B4", "A4 A2"},
    .signA = "91", .prefixE = "97", .prefixLongE = "FE", .prefixAi = "80", .signAu = "E3",
};

constexpr EightBitData kTsciiData = {
    .letters = {
        {"B8", "B8 A2", "B8 A3", "CC", "DC", "EC"},           // k
        {"BA", "BA A2", "BA A3", "CD", "DD", "EE"},           // c
        {"BC", "CA", "CB", "CE", "DE", "F0"},                 // d
        {"BE", "BE A2", "BE A3", "D0", "E0", "F2"},           // t
        {"C0", "C0 A2", "C0 A3", "D2", "E2", "F4"},           // p
        {"C8", "C8 A2", "C8 A3", "DA", "EA", "FC"},           // R
        {"C2", "C2 A2", "C2 A3", "D4", "E4", "F6"},           // y
        {"C3", "C3 A2", "C3 A3", "D5", "E5", "F7"},           // r
        {"C4", "C4 A2", "C4 A3", "D6", "E6", "F8"},           // l
        {"C5", "C5 A2", "C5 A3", "D7", "E7", "F9"},           // v
        {"C6", "C6 A2", "C6 A3", "D8", "E8", "FA"},           // z
        {"C7", "C7 A2", "C7 A3", "D9", "E9", "FB"},           // L
        {"B9", "B9 A2", "B9 A3", "99", "9B", "ED"},           // g
        {"BB", "BB A2", "BB A3", "9A", "9C", "EF"},           // G
        {"BD", "BD A2", "BD A3", "CF", "DF", "F1"},           // N
        {"BF", "BF A2", "BF A3", "D1", "E1", "F3"},           // w
        {"C1", "C1 A2", "C1 A3", "D3", "E3", "F5"},           // m
        {"C9", "C9 A2", "C9 A3", "DB", "EB", "FD"},           // n
        {"83", "83 A2", "83 A3", "83 A4", "83 A5", "88"},     // j
        {"84", "84 A2", "84 A3", "84 A4", "84 A5", "89"},     // s
        {"85", "85 A2", "85 A3", "85 A4", "85 A5", "8A"},     // S
        {"86", "86 A2", "86 A3", "86 A4", "86 A5", "8B"},     // h
        {"87", "87 A2", "87 A3", "87 A4", "87 A5", "8C"},     // x
    },
    .vowels = {"AB", "AC", "FE", "AE", "AF", "B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7"},
    .signs = {"5E", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "-", "-", "AA", "5E"},
    .w = "82",
    .clusters = {"FC FC", "F3 F2", "F1 F0", "FD FC", "F0 F0", "F2 F2", "EF EE"},
    .signA = "A1", .prefixE = "A6", .prefixLongE = "A7", .prefixAi = "A8", .signAu = "AA",
};

constexpr EightBitData kTabData = {
    .letters = {
        {"E8", "E8 A4", "E8 A6", "B0", "C3", "E8 A2"},        // k
        {"EA", "EA A4", "EA A6", "B2", "C5", "EA A2"},        // c
        {"EC", "AE", "AF", "B4", "C7", "EC A2"},              // d
        {"EE", "EE A4", "EE A6", "B6", "C9", "EE A2"},        // t
        {"F0", "F0 A4", "F0 A6", "B9", "CC", "F0 A2"},        // p
        {"F8", "F8 A4", "F8 A6", "C1", "DA", "F8 A2"},        // R
        {"F2", "F2 A4", "F2 A6", "BB", "CE", "F2 A2"},        // y
        {"F3", "F3 A4", "F3 A6", "BC", "CF", "F3 A2"},        // r
        {"F4", "F4 A4", "F4 A6", "BD", "D6", "F4 A2"},        // l
        {"F5", "F5 A4", "F5 A6", "BE", "D7", "F5 A2"},        // v
        {"F6", "F6 A4", "F6 A6", "BF", "D8", "F6 A2"},        // z
        {"F7", "F7 A4", "F7 A6", "C0", "D9", "F7 A2"},        // L
        {"E9", "E9 A4", "E9 A6", "B1", "C4", "E9 A2"},        // g
        {"EB", "EB A4", "EB A6", "B3", "C6", "EB A2"},        // G
        {"ED", "ED A4", "ED A6", "B5", "C8", "ED A2"},        // N
        {"EF", "EF A4", "EF A6", "B8", "CB", "EF A2"},        // w
        {"F1", "F1 A4", "F1 A6", "BA", "CD", "F1 A2"},        // m
        {"F9", "F9 A4", "F9 A6", "C2", "DB", "F9 A2"},        // n
        {"FC", "FC A4", "FC A6", "FC A7", "FC A8", "FC A2"},  // j
        {"FB", "FB A4", "FB A6", "FB A7", "FB A8", "FB A2"},  // s
        {"FA", "FA A4", "FA A6", "FA A7", "FA A8", "FA A2"},  // S
        {"FD", "FD A4", "FD A6", "FD A7", "FD A8", "FD A2"},  // h
        {"FE", "FE A4", "FE A6", "FE A7", "FE A8", "FE A2"},  // x
    },
    .vowels = {"DC", "DD", "DE", "DF", "E0", "E1", "E2", "E3", "E4", "E5", "E6", "E5 F7", "E7"},
    .signs = {"-", "A3", "A4", "A6", "A7", "A8", "AA", "AB", "AC", "-", "-", "-", "A2"},
    .w = "FF",
    .clusters = {"F8 A2 F8 A2", "EF A2 EE A2", "ED A2 EC A2", "F9 A2 F8 A2", "EC A2 EC A2",
                 "EE A2 EE A2", "EB A2 EA A2"},
    .signA = "A3", .prefixE = "AA", .prefixLongE = "AB", .prefixAi = "AC", .signAu = "F7",
};

constexpr EightBitData kTamData = {
    .letters = {
        {"E8", "41", "57", "B0", "C3", "82"},                 // k
        {"EA", "43", "59", "B2", "C5", "84"},                 // c
        {"EC", "AE", "AF", "B4", "C7", "86"},                 // d
        {"EE", "46", "62", "B6", "C9", "88"},                 // t
        {"F0", "48", "64", "B9", "CC", "8A"},                 // p
        {"F8", "50", "6C", "C1", "DA", "9F"},                 // R
        {"F2", "4A", "66", "BB", "CE", "8C"},                 // y
        {"F3", "4B", "67", "BC", "CF", "98"},                 // r
        {"F4", "4C", "68", "BD", "D6", "99"},                 // l
        {"F5", "4D", "69", "BE", "D7", "9A"},                 // v
        {"F6", "4E", "6A", "BF", "D8", "9B"},                 // z
        {"F7", "4F", "6B", "C0", "D9", "9C"},                 // L
        {"E9", "42", "58", "B1", "C4", "83"},                 // g
        {"EB", "44", "5A", "B3", "C6", "85"},                 // G
        {"ED", "45", "61", "B5", "C8", "87"},                 // N
        {"EF", "47", "63", "B8", "CB", "89"},                 // w
        {"F1", "49", "65", "BA", "CD", "8B"},                 // m
        {"F9", "51", "6D", "C2", "DB", "A1"},                 // n
        {"FC", "54", "70", "FC A7", "FC A8", "78"},           // j
        {"FB", "53", "6F", "FB A7", "FB A8", "77"},           // s
        {"FA", "52", "6E", "FA A7", "FA A8", "76"},           // S
        {"FD", "55", "71", "FD A7", "FD A8", "79"},           // h
        {"FE", "56", "72", "FE A7", "FE A8", "7A"},           // x
    },
    .vowels = {"DC", "DD", "DE", "DF", "E0", "E1", "E2", "E3", "E4", "E5", "E6", "E5 F7", "E7"},
    .signs = {"-", "A3", "A4", "A6", "A7", "A8", "AA", "AB", "AC", "-", "-", "-", "A2"},
    .w = "FF",
    .clusters = {"9F 9F", "89 88", "87 86", "A1 9F", "86 86", "88 88", "85 84"},
    .signA = "A3", .prefixE = "AA", .prefixLongE = "AB", .prefixAi = "AC", .signAu = "F7",
};

// clang-format on
// The older encoding is the Tavel table with a handful of bytes moved.
constexpr char Quorel6Byte(char b) {
  // Only the nine listed bytes move; every other byte passes through unchanged.
  switch (static_cast<unsigned char>(b)) {
    case 0x91:
      return '\x5B';
    case 0x92:
      return '\x5D';
    case 0x93:
      return '\x5E';
    case 0x94:
      return '\x60';
    case 0x95:
      return '\x7B';
    case 0x96:
      return '\x7C';
    case 0x97:
      return '\x7D';
    case 0xFE:
      return '\x7E';
    case 0xFF:
      return '\xB7';
    default:
      return b;
  }
}

// Every byte of every cell is remapped. In the Tavel w row, for example, the long-i cell "FF"
// becomes B7, which the second static_assert below checks.
constexpr Table BuildQuorel6(const Table& tavel) {
  Table t = tavel;
  for (auto& row : t)
    for (auto& cell : row)
      for (unsigned i = 0; i < cell.size; ++i) cell.bytes[i] = Quorel6Byte(cell.bytes[i]);
  return t;
}

// Copies the characters as they are, keeping at most kMaxCellBytes of them.
constexpr CellBytes Text(std::string_view s) {
  CellBytes c;
  for (char ch : s) c.Append(ch);
  return c;
}

// Each letter cell is the consonant code followed by the vowel code; the pulli column holds the
// consonant code alone. Row 0 and the bare-sign row hold the vowel code alone, except that the ai
// and au signs are spelled out.
constexpr Table BuildRomanised() {
  Table t{};
  for (int col = 0; col < kTableColumns; ++col) {
    const char v = kVowelCodes[col];
    t[0][col] = Text({&v, 1});
    t[kBareSignRow][col] = Text({&v, 1});
    for (int r = 1; r <= kLetterRows; ++r) {
      const char c = kConsonantCodes[r];
      // For example, row 1 (code k) in the long-a column (code A) gives "kA".
      t[r][col] = col == kPulli ? Text({&c, 1}) : Concat(Text({&c, 1}), Text({&v, 1}));
    }
  }
  t[kBareSignRow][kAI] = Text("ai");
  t[kBareSignRow][kAU] = Text("au");
  t[kRowW][kA] = t[kRowW][kPulli] = Text("W");
  constexpr std::string_view kClusters[7] = {"tr", "nth", "nd", "ndr", "tt", "tth", "Gc"};
  for (int k = 0; k < 7; ++k) t[kFirstClusterRow + k][kPulli] = Text(kClusters[k]);
  return t;
}

// Unicode Tamil as the low bytes of U+0B80..U+0BFF.
constexpr Table BuildUnicodeTamil() {
  // A letter cell is the base low byte followed by the column's sign byte. Column a has an empty
  // sign, so it holds just the base.
  Table t{};
  constexpr std::string_view kBase[kLetterRows] = {
      "95", "9A", "9F", "A4", "AA", "B1", "AF", "B0", "B2", "B5", "B4",      "B3",
      "99", "9E", "A3", "A8", "AE", "A9", "9C", "B7", "B8", "B9", "95 CD B7"};
  constexpr std::string_view kSigns[kTableColumns] = {"",   "BE", "BF", "C0", "C1", "C2", "C6",
                                                      "C7", "C8", "CA", "CB", "CC", "CD"};
  constexpr std::string_view kVowels[kTableColumns] = {"85", "86", "87", "88", "89", "8A", "8E",
                                                       "8F", "90", "92", "93", "94", "83"};
  for (int col = 0; col < kTableColumns; ++col) {
    t[0][col] = Hex(kVowels[col]);
    t[kBareSignRow][col] = Hex(kSigns[col]);
    for (int r = 0; r < kLetterRows; ++r) t[r + 1][col] = Concat(Hex(kBase[r]), Hex(kSigns[col]));
  }
  // W fills only columns a and pulli, the same cells the 8-bit tables fill.
  t[kRowW][kA] = t[kRowW][kPulli] = Hex("B8 CD B0 C0");
  constexpr std::string_view kClusters[7] = {"B1 CD B1 CD", "A8 CD A4 CD", "A3 CD 9F CD",
                                             "A9 CD B1 CD", "9F CD 9F CD", "A4 CD A4 CD",
                                             "9E CD 9A CD"};
  for (int k = 0; k < 7; ++k) t[kFirstClusterRow + k][kPulli] = Hex(kClusters[k]);
  return t;
}

// The Tavel table is kept as its own constant so that Quorel-6 can be derived from it. kTables is
// in encoding order 0..6, so an encoding number indexes it directly.
constexpr Table kTavelTable = BuildEightBit(kTavelData);
constexpr std::array<Table, 7> kTables = {
    BuildRomanised(),        BuildEightBit(kTavelData), BuildEightBit(kTsciiData),
    BuildEightBit(kTabData), BuildEightBit(kTamData),   BuildQuorel6(kTavelTable),
    BuildUnicodeTamil(),
};

// There must be 33 consonant codes, one for each of rows 0..32, and one vowel code per column. The
// two cell checks confirm that the builders and the byte remapping ran at compile time as
// expected.
static_assert(kConsonantCodes.size() == 33 && kVowelCodes.size() == kTableColumns);
static_assert(kTables[kTavel][kRowW][kA].View() == "\xFD");
static_assert(kTables[kQuorel6][16][kII].View() == "\xB7");

}  // namespace

// Numbers outside 0..13 give an empty view instead of reading past the array.
std::string_view EncodingName(int encoding) {
  return encoding >= 0 && encoding < kEncodingCount ? kEncodingNames[encoding] : std::string_view{};
}

std::string_view LayoutName(int layout) {
  return layout >= 0 && layout < kLayoutCount ? kLayoutNames[layout] : std::string_view{};
}

// A linear scan over the names; the first name that matches wins, and -1 means no name matched.
int EncodingByName(std::string_view name) {
  for (int i = 0; i < kEncodingCount; ++i)
    if (EqualsIgnoringCase(name, kEncodingNames[i])) return i;
  return -1;
}

int LayoutByName(std::string_view name) {
  for (int i = 0; i < kLayoutCount; ++i)
    if (EqualsIgnoringCase(name, kLayoutNames[i])) return i;
  return -1;
}

// An out-of-range position, an encoding without a table and a cell that is empty all return the
// same empty view.
std::string_view Cell(int row, int column, int encoding) {
  if (!HasTable(encoding) || row < 0 || row >= kTableRows || column < 0 ||
      column >= kTableColumns) {
    return {};
  }
  return kTables[encoding][row][column].View();
}

namespace {

// Code -> table row or column, -1 for characters outside the alphabet; Spell is on the path
// of every key press.
constexpr std::array<signed char, 256> IndexOf(std::string_view alphabet) {
  // Every byte value starts at -1. Each alphabet character then gets its position, which fits in a
  // signed char because both alphabets are short.
  std::array<signed char, 256> index{};
  index.fill(-1);
  for (std::size_t i = 0; i < alphabet.size(); ++i)
    index[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
  return index;
}
constexpr auto kRowOf = IndexOf(kConsonantCodes);
constexpr auto kColumnOf = IndexOf(kVowelCodes);

}  // namespace

std::string_view Spell(char consonant, char vowel, int encoding) {
  // Code 0 is read as 'a', that is row 0. Spell(0, 'i', e) therefore gives the independent vowel
  // in column i.
  if (consonant == 0) consonant = 'a';
  // The casts to unsigned char make bytes at 0x80 and above index entries 128..255 rather than
  // negative ones.
  const int row = kRowOf[static_cast<unsigned char>(consonant)];
  const int column = kColumnOf[static_cast<unsigned char>(vowel)];
  if (row < 0 || column < 0) return {};
  return Cell(row, column, encoding);
}

namespace {

// Encodings with no Unicode block get base 0, so ToUnits gives each byte its own value as a unit.
char16_t BlockBase(int encoding) {
  switch (encoding) {
    case kUnicodeTamil:
      return 0x0B80;  // the Indic layout's offsets; Tamil layouts spell the one-byte form
    case kUnicodeDevanagari:
      return 0x0900;
    case kUnicodeTelugu:
      return 0x0C00;
    case kUnicodeMalayalam:
      return 0x0D00;
    case kUnicodeBengali:
      return 0x0980;
    case kUnicodeGujarati:
      return 0x0A80;
    case kUnicodeGurmukhi:
      return 0x0A00;
    default:
      return 0;
  }
}

}  // namespace

std::size_t ToUnits(std::string_view bytes, int encoding, int layout, std::span<char16_t> out) {
  const char16_t base = BlockBase(encoding);
  // Below 0x80 the one-byte form is ASCII from a symbol key, which must not land on
  // unassigned code points of the block.
  const bool oneByteTamil = encoding == kUnicodeTamil && layout != kLayoutTavelIndic;
  // If out is too small, the extra bytes are dropped without notice and the count tells how many
  // units were written.
  const std::size_t n = std::min(bytes.size(), out.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // For example, with Devanagari the byte 0x15 becomes 0x0900+0x15 = U+0915. With TSCII the byte
    // 0xB8 becomes unit 0x00B8.
    out[i] = oneByteTamil ? UnicodeFromOneByteTamil(b) : static_cast<char16_t>(base + b);
  }
  return n;
}

// The buffer is sized to one unit per byte, so the resize keeps every unit that was written.
std::u16string ToUnits(std::string_view bytes, int encoding, int layout) {
  std::u16string out(bytes.size(), u'\0');
  out.resize(ToUnits(bytes, encoding, layout, out));
  return out;
}

}  // namespace tavel::engine
