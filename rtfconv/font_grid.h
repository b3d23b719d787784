// The per-document font decisions: one row per font of the document, with its encoding,
// its replacement and whether its runs are converted.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rtfconv/converter_settings.h"
#include "rtfconv/font_classifier.h"

namespace tavel::rtf {

struct FontRow {
  int fid = 0;             // "FID"
  std::string doc_font;    // "Doc Font"
  std::string enc;         // "Enc"
  std::string subst_font;  // "Subst Font"
  std::string cnv;         // "Cnv?": "Y", "N" or empty

  bool Converts() const { return cnv == "Y"; }
};

inline constexpr std::string_view kFontGridHeadings[] = {"FID", "Doc Font", "Enc", "Subst Font",
                                                         "Cnv?"};

// The items of the encoding menu of the "Enc" column.
struct EncodingMenuItem {
  std::string_view caption;
  std::string_view tag;
  bool enabled;
};
std::span<const EncodingMenuItem> EncodingMenu();

// Fonts that appear only in WordArt get numbers from here up.
inline constexpr int kFirstWordArtFontNumber = 198;

class FontGrid {
 public:
  const std::vector<FontRow>& rows() const { return rows_; }
  std::vector<FontRow>& rows() { return rows_; }

  void Clear() { rows_.clear(); }
  void AddFont(int fid, std::string name);

  // The first row with that number or name, or null.
  const FontRow* FindByNumber(int fid) const;
  const FontRow* FindByName(std::string_view name) const;

  // Classifies every row for the target: the encoding, and for Tamil fonts the substitute
  // and "Y". Rows of no Tamil encoding lose any substitute and conversion mark.
  void ClassifyFonts(const FontClassifier& classifier, std::string_view target_tag);

  // A font of no Tamil encoding whose runs hold Unicode Tamil text becomes "U_TA", converted.
  // Rows the user or the tables decided are left alone.
  void TakeAsUnicodeTamil(int fid, const FontClassifier& classifier, std::string_view target_tag);

  // Applies an item of the encoding menu to a row; "ASCII" also clears the substitute and
  // the conversion mark. False for an unknown or disabled item or a bad row.
  bool SetEncoding(size_t row, std::string_view menu_caption);
  bool SetConvert(size_t row, bool convert);
  bool SetSubstitute(size_t row, std::string font);

  // Adds a font that only WordArt uses under the first free number from 198 up,
  // classified for the target. Returns the new row.
  const FontRow& AddWordArtFont(std::string name, const FontClassifier& classifier,
                                std::string_view target_tag);

  // Records every classified row in the settings tables ("Save font list"); rows of fonts
  // already present are left as they are. Returns how many rows were added.
  int SaveFontList(ConverterSettings& settings, std::string_view target_tag) const;

 private:
  void ClassifyRow(FontRow& row, const FontClassifier& classifier, std::string_view target_tag);
  std::vector<FontRow> rows_;
};

}  // namespace tavel::rtf
