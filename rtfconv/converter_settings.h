// The converter's settings file "rtfshift.cfg": three default fonts and the two tables
// that steer font classification and substitution.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tavel/result.h"

namespace tavel::rtf {

inline constexpr std::string_view kSettingsFileName = "rtfshift.cfg";
// Each table holds 500 grid rows, one of them the heading.
inline constexpr size_t kMaxTableRows = 499;

struct TypefaceRow {
  std::string font_name;
  std::string encoding;
  std::string subst_type;
};

struct FontSubstitutionRow {
  std::string src_font;
  std::string encoding;
  std::string tscu_font;
  std::string tab_font;
  std::string aa_font;
};

struct ConverterSettings {
  std::string default_tscu_font = "TSCu_Serenka";
  std::string default_tab_font = "TAB_Serenka";
  std::string default_quorel6_font = "AA_Pomira";
  std::vector<FontSubstitutionRow> font_substitutions;
  std::vector<TypefaceRow> typefaces;

  // The first row whose first column equals `name`, or null.
  const TypefaceRow* FindTypeface(std::string_view name) const;
  const FontSubstitutionRow* FindFontSubstitution(std::string_view name) const;

  // Adds a row unless one of that name is present or the table is full; true when added.
  bool AddTypeface(TypefaceRow row);
  bool AddFontSubstitution(FontSubstitutionRow row);
};

// Reads the file's text. Lines may end in LF or CR LF; rows with fewer fields than the
// table has columns get empty cells; rows without a first field are skipped; rows beyond
// the table size are ignored.
ConverterSettings ParseConverterSettings(std::string_view text);
// The file's text, CR LF line ends.
std::string SerializeConverterSettings(const ConverterSettings& settings);

struct LoadedSettings {
  ConverterSettings settings;
  bool from_file = false;  // false: the file could not be read, defaults are in place
};
LoadedSettings LoadConverterSettings(const std::filesystem::path& file);
// Writes the file whole; "Cannot Open Configuration File" when it cannot be written.
Status SaveConverterSettings(const std::filesystem::path& file, const ConverterSettings& settings);

// Puts the shipped settings file into the user's folder when the user has none yet; an
// existing file is never overwritten. Returns the user's file path.
Result<std::filesystem::path> EnsureSettingsFile(const std::filesystem::path& user_folder,
                                                  const std::filesystem::path& shipped_folder);

}  // namespace tavel::rtf
