#include "matrix/tools/mtxgen/generate.h"

#include <algorithm>
#include <utility>

#include "engine/charset.h"

namespace tavel::mtxgen {

namespace {

using engine::kVowelCodes;

constexpr const char* kUndefined = "<notdef>";

struct Replacement {
  const char* find;
  const char* put;
};

// Recomputes the two lengths the way the matrix editor does before saving.
void ComputeLengths(MTX& m) {
  m.maxCellLength = 0;
  for (const auto& row : m.matrix) {
    for (const std::string& cell : row) {
      if (cell != m.undefinedTag) m.maxCellLength = std::max(m.maxCellLength, static_cast<int>(cell.size()));
    }
  }
  m.maxReplaceLength = 0;
  for (const auto& row : m.replacement) {
    for (const std::string& cell : row) {
      if (cell != m.undefinedTag) {
        m.maxReplaceLength = std::max(m.maxReplaceLength, static_cast<int>(cell.size()));
      }
    }
  }
}

MTX Blank(const char* name, const char* font, const char* remarks) {
  MTX m;
  m.encodingName = name;
  m.fontName = font;
  m.undefinedTag = kUndefined;
  m.createdBy = "Tavel matrix generator";
  m.remarks = remarks;
  for (int column = 1; column < MTX::kMatrixColumns; ++column) m.matrix[24][column] = kUndefined;
  return m;
}

// A matrix holding the engine's spelling of every letter in `encoding`.
MTX FromEngine(int encoding, const char* name, const char* font, const char* remarks,
               std::initializer_list<Replacement> replacements) {
  MTX m = Blank(name, font, remarks);
  for (int row = 0; row < 24; ++row) {
    for (int column = 0; column < MTX::kMatrixColumns; ++column) {
      m.matrix[row][column] = engine::Spell(kRowCodes[row], kVowelCodes[column], encoding);
    }
  }
  m.matrix[24][0] = engine::Spell('W', 'a', encoding);
  // The stand-alone vowel signs; the 8-bit tables hold a caret for a bare pulli, which is
  // a typing aid and not a sign of the encoding.
  for (int slot = 2; slot < MTX::kModifierSlots; ++slot) {
    m.modifiers[slot] = engine::Spell('^', kVowelCodes[slot - 1], encoding);
  }
  if (encoding != engine::kRomanised && encoding != engine::kUnicodeTamil &&
      m.modifiers[13] == "^") {
    m.modifiers[13].clear();
  }
  int row = 0;
  for (const Replacement& r : replacements) m.replacement[row++] = {r.find, r.put};
  ComputeLengths(m);
  return m;
}


// Kanian has no typing table; its letters come from the glyph classes the rich text
// converter keeps for it, read in parallel with the Tavel classes. Letters those classes
// leave out are written the way the encoding writes its other letters: consonant + sign.
MTX Kanian() {
  MTX m = Blank("Kanian Tamil", "",
                "Kanian, from its glyph classes. ksha is written as k-pulli + sha; the grantha "
                "pulli forms as consonant + pulli sign; the u and uu of nga, nja and the "
                "grantha letters with the grantha u and uu signs.");
  // Matrix rows 1-23: k g c G d N t w p m y r l v z L R n s S j h x.
  struct Letter {
    const char* a;     // the consonant with its inherent a
    const char* pure;  // with pulli; empty: consonant + pulli sign
    const char* u;     // u form; empty: consonant + grantha u sign
    const char* uu;    // uu form; empty: consonant + grantha uu sign
  };
  static const Letter kLetters[23] = {
      {"\xB4", "\xA1", "\xDE", "\xEE"},          // ka
      {"\xB5", "\xF5", "", ""},                  // nga
      {"\xB6", "\xAB", "\xDF", "\xEF"},          // sa
      {"\xB8", "\xFE", "", ""},                  // nja
      {"\xB9", "\xA5", "\xE0", "\xF0"},          // da
      {"\xBA", "\xFD", "\xE1", "\xE1\xDA"},      // Na
      {"\xBB", "\xA2", "\xE2", "\xE2\xDA"},      // tha
      {"\xBC", "\xFF", "\xE3", "\xE3\xDA"},      // n-a
      {"\xBD", "\xA4", "\xE4", "\xBD\xDB"},      // pa
      {"\xBE", "\xA3", "\xE5", "\xF1"},          // ma
      {"\xBF", "\xB2", "\xE6", "\xBF\xDB"},      // ya
      {"\xC0", "\xAF", "\xE7", "\xF2"},          // ra
      {"\xC1", "\xA7", "\xE8", "\xE8\xDA"},      // la
      {"\xC2", "\xAC", "\xE9", "\xC2\xDB"},      // va
      {"\xC3", "\xB0", "\xEA", "\xF3"},          // za
      {"\xC4", "\xAA", "\xEB", "\xF4"},          // La
      {"\xC5", "\xB1", "\xEC", "\xEC\xDA"},      // Ra
      {"\xC6", "\xA8", "\xED", "\xED\xDA"},      // na
      {"\xF8", "", "", ""},                      // sha
      {"\xF6", "", "", ""},                      // Sa
      {"\xF7", "", "", ""},                      // ja
      {"\xF9", "", "", ""},                      // ha
      {"", "", "", ""},                          // ksha: built from k-pulli and sha below
  };
  for (int i = 0; i < 22; ++i) {
    const Letter& l = kLetters[i];
    const std::string c = l.a;
    auto& row = m.matrix[static_cast<size_t>(i + 1)];
    row[0] = c;
    row[1] = c + "\xD4";
    row[2] = i == 4 ? "\xDC" : c + "\xD5";
    row[3] = i == 4 ? "\xDD" : c + "\xD6";
    row[4] = *l.u ? std::string(l.u) : c + "\xFA";
    row[5] = *l.uu ? std::string(l.uu) : c + "\xFC";
    row[6] = "\xD7" + c;
    row[7] = "\xD8" + c;
    row[8] = "\xD9" + c;
    row[9] = "\xD7" + c + "\xD4";
    row[10] = "\xD8" + c + "\xD4";
    row[11] = "\xD7" + c + "\xC4";
    row[12] = *l.pure ? std::string(l.pure) : c + "\xD3";
  }
  for (int column = 0; column < MTX::kMatrixColumns; ++column) {
    m.matrix[23][column] = "\xA1" + m.matrix[19][column];
  }
  const char* vowels[13] = {"\xC7", "\xC8", "\xC9", "\xCA", "\xCB", "\xCC", "\xCD",
                            "\xCE", "\xCF", "\xD0", "\xD1", "\xD0\xC4", "\xD2"};
  for (int column = 0; column < MTX::kMatrixColumns; ++column) m.matrix[0][column] = vowels[column];
  m.matrix[24][0] = "\xFB";
  const char* signs[12] = {"\xD4", "\xD5", "\xD6", "\xFA", "\xFC", "\xD7",
                           "\xD8", "\xD9", "",     "",     "\xC4", "\xD3"};
  for (int slot = 2; slot < MTX::kModifierSlots; ++slot) m.modifiers[slot] = signs[slot - 2];
  ComputeLengths(m);
  return m;
}

}  // namespace

std::vector<MatrixFile> GenerateMatrices() {
  std::vector<MatrixFile> files;
  auto add = [&](const char* file, MTX m) { files.push_back(MatrixFile{file, std::move(m)}); };

  add("tavel_tamil.mtx",
      FromEngine(engine::kTavel, "Tavel Tamil", "Tavel-Text", "Tavel encoding, from the typing tables.", {}));
  add("q6_tamil.mtx", FromEngine(engine::kQuorel6, "Quorel 6 & 7 Tamil", "",
                                 "Quorel-6 encoding, from the typing tables.", {}));
  // TSCII text of every age: the old i byte AD; ti and tii written with the i signs; ngu,
  // nguu, nju and njuu written with the grantha u signs, as the direct Tavel converter
  // writes them.
  add("tscii17_tamil.mtx",
      FromEngine(engine::kTscii, "TSCII 1.7 Tamil", "", "TSCII 1.7, from the typing tables.",
                 {{"\xAD", "\xFE"},
                  {"\xBC\xA2", "\xCA"},
                  {"\xBC\xA3", "\xCB"},
                  {"\xB9\xA4", "\x99"},
                  {"\xB9\xA5", "\x9B"},
                  {"\xBB\xA4", "\x9A"},
                  {"\xBB\xA5", "\x9C"}}));
  MTX tscii16 = FromEngine(engine::kTscii, "TSCII 1.6 Tamil", "",
                           "TSCII 1.6: as 1.7, with the letter i at AD.",
                           {{"\xBC\xA2", "\xCA"},
                            {"\xBC\xA3", "\xCB"},
                            {"\xB9\xA4", "\x99"},
                            {"\xB9\xA5", "\x9B"},
                            {"\xBB\xA4", "\x9A"},
                            {"\xBB\xA5", "\x9C"}});
  tscii16.matrix[0][2] = "\xAD";
  add("tscii16_tamil.mtx", std::move(tscii16));
  add("TAB_Tamil.mtx", FromEngine(engine::kTab, "TAB Tamil", "",
                                  "TAB (TamilNet99 bilingual), from the typing tables.",
                                  {{"\xEC\xA4", "\xAE"}, {"\xEC\xA6", "\xAF"}}));
  add("TAM_Tamil.mtx", FromEngine(engine::kTam, "TAM Tamil", "",
                                  "TAM (TamilNet99 monolingual), from the typing tables.",
                                  {{"\xEC\xA4", "\xAE"}, {"\xEC\xA6", "\xAF"}}));
  // One-byte Unicode: sri written with SHA (U+0BB6) as most current text does, and the
  // two-part vowel signs written as their parts.
  add("Unicode_s.mtx",
      FromEngine(engine::kUnicodeTamil, "Unicode_Tamil", "",
                 "Unicode Tamil in one-byte form: the low byte of each UTF-16 unit.",
                 {{"\xB6\xCD\xB0\xC0", "\xB8\xCD\xB0\xC0"},
                  {"\xC6\xD7", "\xCC"},
                  {"\xC6\xBE", "\xCA"},
                  {"\xC7\xBE", "\xCB"}}));
  add("tavel_roman.mtx", FromEngine(engine::kRomanised, "Tavel Roman", "",
                                    "The romanisation of the Tavel keyboard.", {}));
  add("roman.mtx", FromEngine(engine::kRomanised, "Default Roman", "",
                              "The default romanisation (a copy of tavel_roman.mtx).", {}));
  add("kanian.mtx", Kanian());
  return files;
}

}  // namespace tavel::mtxgen
