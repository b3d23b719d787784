#include "rtfconv/converter_settings.h"

#include <system_error>

#include "tavel/files.h"

namespace tavel::rtf {
namespace {

std::vector<std::string> SplitFields(std::string_view line, size_t count) {
  std::vector<std::string> fields(count);
  size_t start = 0;
  for (size_t i = 0; i < count; ++i) {
    if (start > line.size()) break;
    // The last field takes the rest of the line.
    const size_t comma = i + 1 < count ? line.find(',', start) : std::string_view::npos;
    const size_t end = comma == std::string_view::npos ? line.size() : comma;
    fields[i] = std::string(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

}  // namespace

const TypefaceRow* ConverterSettings::FindTypeface(std::string_view name) const {
  for (const TypefaceRow& row : typefaces) {
    if (row.font_name == name) return &row;
  }
  return nullptr;
}

const FontSubstitutionRow* ConverterSettings::FindFontSubstitution(std::string_view name) const {
  for (const FontSubstitutionRow& row : font_substitutions) {
    if (row.src_font == name) return &row;
  }
  return nullptr;
}

bool ConverterSettings::AddTypeface(TypefaceRow row) {
  if (row.font_name.empty() || FindTypeface(row.font_name) != nullptr ||
      typefaces.size() >= kMaxTableRows) {
    return false;
  }
  typefaces.push_back(std::move(row));
  return true;
}

bool ConverterSettings::AddFontSubstitution(FontSubstitutionRow row) {
  if (row.src_font.empty() || FindFontSubstitution(row.src_font) != nullptr ||
      font_substitutions.size() >= kMaxTableRows) {
    return false;
  }
  font_substitutions.push_back(std::move(row));
  return true;
}

ConverterSettings ParseConverterSettings(std::string_view text) {
  ConverterSettings settings;
  enum class Section { kHeader, kDefaults, kFontRows, kTypefaceRows } section = Section::kHeader;
  int defaults_read = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    switch (section) {
      case Section::kHeader:
        if (line.starts_with("Version")) section = Section::kDefaults;
        break;
      case Section::kDefaults: {
        std::string* fields[] = {&settings.default_tscu_font, &settings.default_tab_font,
                                 &settings.default_quorel6_font};
        *fields[defaults_read++] = std::string(line);
        if (defaults_read == 3) section = Section::kFontRows;
        break;
      }
      case Section::kFontRows: {
        if (line.starts_with("*---")) {
          section = Section::kTypefaceRows;
          break;
        }
        auto f = SplitFields(line, 5);
        if (f[0].empty() || settings.font_substitutions.size() >= kMaxTableRows) break;
        settings.font_substitutions.push_back({f[0], f[1], f[2], f[3], f[4]});
        break;
      }
      case Section::kTypefaceRows: {
        auto f = SplitFields(line, 3);
        if (f[0].empty() || settings.typefaces.size() >= kMaxTableRows) break;
        settings.typefaces.push_back({f[0], f[1], f[2]});
        break;
      }
    }
  }
  return settings;
}

std::string SerializeConverterSettings(const ConverterSettings& settings) {
  std::string out;
  auto line = [&out](std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (std::string_view field : fields) {
      if (!first) out.push_back(',');
      out.append(field);
      first = false;
    }
    out.append("\r\n");
  };
  line({"# This file is automatically maintained by Quorel Rich Text Converter"});
  line({"# Do not edit this by hand."});
  line({""});
  line({"Version: 1.0.1"});
  line({settings.default_tscu_font});
  line({settings.default_tab_font});
  line({settings.default_quorel6_font});
  for (const FontSubstitutionRow& row : settings.font_substitutions) {
    if (row.src_font.empty()) break;
    line({row.src_font, row.encoding, row.tscu_font, row.tab_font, row.aa_font});
  }
  line({"*---Typeface Substitution"});
  for (const TypefaceRow& row : settings.typefaces) {
    if (row.font_name.empty()) break;
    line({row.font_name, row.encoding, row.subst_type});
  }
  return out;
}

LoadedSettings LoadConverterSettings(const std::filesystem::path& file) {
  auto text = ReadWholeFile(file);
  if (!text) return {};
  return {ParseConverterSettings(*text), true};
}

Status SaveConverterSettings(const std::filesystem::path& file,
                             const ConverterSettings& settings) {
  if (!WriteFileAtomically(file, SerializeConverterSettings(settings))) {
    return Error{"Cannot Open Configuration File"};
  }
  return Ok();
}

Result<std::filesystem::path> EnsureSettingsFile(const std::filesystem::path& user_folder,
                                                  const std::filesystem::path& shipped_folder) {
  const std::filesystem::path user_file = user_folder / kSettingsFileName;
  std::error_code ec;
  if (std::filesystem::exists(user_file, ec)) return user_file;
  const std::filesystem::path shipped = shipped_folder / kSettingsFileName;
  if (!std::filesystem::exists(shipped, ec)) return user_file;
  std::filesystem::create_directories(user_folder, ec);
  // skip_existing: a file that appeared meanwhile is the user's and stays.
  std::filesystem::copy_file(shipped, user_file, std::filesystem::copy_options::skip_existing, ec);
  if (ec) return Error{user_file.string() + ": " + ec.message()};
  return user_file;
}

}  // namespace tavel::rtf
