/*
 * Keeps one row per document font in document order and fills its encoding, substitute and
 * conversion mark from the classifier. Row-indexed setters apply the user's edits.
 * TakeAsUnicodeTamil promotes untouched rows, and SaveFontList copies the decisions into the
 * settings tables. Both lookups return the first matching row.
 */
#include "rtfconv/font_grid.h"

#include <algorithm>

#include "rtfconv/glyph_records.h"

namespace tavel::rtf {
namespace {

// SetEncoding refuses the disabled items, "Bamini" and "Vikatan".
constexpr EncodingMenuItem kEncodingMenu[] = {
    {"ASCII", "ASCI", true},      {"Tavel", "TAVL", true},     {"Bamini", "BAMI", false},
    {"TSCII 1.7", "TS17", true},  {"TSCII 1.6", "TS16", true}, {"Quorel - 6", "QOR6", true},
    {"Unicode", "U_TA", true},    {"TAB", "TAB1", true},       {"TAM", "TAM1", true},
    {"Thunaivan", "THUN", true},  {"Kanian", "KANI", true},    {"Vikatan", "VIKA", false},
    {"Tharagai", "THAR", true},
};

}  // namespace

std::span<const EncodingMenuItem> EncodingMenu() { return kEncodingMenu; }

void FontGrid::AddFont(int fid, std::string name) {
  // No check for duplicates; a repeated number or name is still added, but lookups only find its
  // first row.
  rows_.push_back(FontRow{fid, std::move(name), {}, {}, {}});
}

const FontRow* FontGrid::FindByNumber(int fid) const {
  for (const FontRow& row : rows_) {
    if (row.fid == fid) return &row;
  }
  return nullptr;
}

const FontRow* FontGrid::FindByName(std::string_view name) const {
  for (const FontRow& row : rows_) {
    if (row.doc_font == name) return &row;
  }
  return nullptr;
}

void FontGrid::ClassifyRow(FontRow& row, const FontClassifier& classifier,
                           std::string_view target_tag) {
  row.enc = classifier.ClassifyFont(row.doc_font);
  // A Unicode font under any other target goes to the second branch and gets a substitute.
  if (row.enc == kUnicodeTag && target_tag == kUnicodeTag) {
    // Unicode text stays in its own font.
    row.subst_font = row.doc_font;
    row.cnv = "Y";
  } else if (!row.enc.empty() && row.enc != kAsciiTag) {
    row.subst_font = classifier.SubstituteFont(row.doc_font, target_tag);
    row.cnv = "Y";
  } else {
    row.subst_font.clear();
    row.cnv.clear();
  }
}

void FontGrid::TakeAsUnicodeTamil(int fid, const FontClassifier& classifier,
                                  std::string_view target_tag) {
  for (FontRow& row : rows_) {
    // Every row with this number is visited, not just the first. A row with "N" or "Y" was decided
    // by the user or the tables and is skipped.
    if (row.fid != fid || !(row.enc.empty() || row.enc == kAsciiTag) || !row.cnv.empty()) continue;
    row.enc = std::string(kUnicodeTag);
    row.subst_font = target_tag == kUnicodeTag ? row.doc_font
                                               : classifier.SubstituteFont(row.doc_font, target_tag);
    row.cnv = "Y";
  }
}

void FontGrid::ClassifyFonts(const FontClassifier& classifier, std::string_view target_tag) {
  for (FontRow& row : rows_) ClassifyRow(row, classifier, target_tag);
}

bool FontGrid::SetEncoding(size_t row, std::string_view menu_caption) {
  if (row >= rows_.size()) return false;
  for (const EncodingMenuItem& item : kEncodingMenu) {
    if (item.caption != menu_caption) continue;
    if (!item.enabled) return false;
    // A Tamil tag leaves the substitute and the mark unchanged; only ASCII clears them.
    rows_[row].enc = std::string(item.tag);
    if (item.tag == kAsciiTag) {
      rows_[row].subst_font.clear();
      rows_[row].cnv.clear();
    }
    return true;
  }
  return false;
}

bool FontGrid::SetConvert(size_t row, bool convert) {
  if (row >= rows_.size()) return false;
  // "N" is kept distinct from an empty mark, because TakeAsUnicodeTamil skips rows that have a
  // mark.
  rows_[row].cnv = convert ? "Y" : "N";
  return true;
}

bool FontGrid::SetSubstitute(size_t row, std::string font) {
  if (row >= rows_.size()) return false;
  rows_[row].subst_font = std::move(font);
  return true;
}

const FontRow& FontGrid::AddWordArtFont(std::string name, const FontClassifier& classifier,
                                        std::string_view target_tag) {
  int fid = kFirstWordArtFontNumber;
  while (FindByNumber(fid) != nullptr) ++fid;
  AddFont(fid, std::move(name));
  ClassifyRow(rows_.back(), classifier, target_tag);
  return rows_.back();
}

int FontGrid::SaveFontList(ConverterSettings& settings, std::string_view target_tag) const {
  int added = 0;
  for (const FontRow& row : rows_) {
    // Unclassified rows are not recorded. ASCII rows go to the typeface table with an empty
    // substitution type.
    if (row.enc.empty()) continue;
    if (row.enc == kAsciiTag) {
      added += settings.AddTypeface({row.doc_font, row.enc, ""}) ? 1 : 0;
      continue;
    }
    FontSubstitutionRow entry{row.doc_font, row.enc, "", "", ""};
    // Only the target's column gets the substitute; for TAB1 that is tab_font, and the other
    // columns stay empty. The Add calls refuse duplicates and full tables, so existing rows are
    // never updated and only new rows are counted.
    if (target_tag == "TS17" || target_tag == "U_TA") {
      entry.tscu_font = row.subst_font;
    } else if (target_tag == "TAB1") {
      entry.tab_font = row.subst_font;
    } else if (target_tag == "QOR6") {
      entry.aa_font = row.subst_font;
    }
    added += settings.AddFontSubstitution(std::move(entry)) ? 1 : 0;
  }
  return added;
}

}  // namespace tavel::rtf
