/*
 * Classifies fonts and picks their replacements using the borrowed settings tables, which are read
 * on each call, so table edits take effect at once. ClassifyFont checks the typeface table, then
 * the substitution table, then name patterns. SubstituteFont tries, in order, the substitution
 * table's cell for the target, the typeface row's substitution type under the target's prefix, the
 * suite's own typefaces, prefixed names that are installed under the target's prefix, and finally
 * the target's default font.
 */
#include "rtfconv/font_classifier.h"

#include "rtfconv/glyph_records.h"

namespace tavel::rtf {
namespace {

// Exact names only; "Serenka Bold" does not count.
bool IsOwnTypeface(std::string_view name) {
  return name == "Serenka" || name == "Brelwin" || name == "Orvella";
}

// The Quorel-6 family names of the suite's own typefaces differ from the others'.
std::string QuorelName(std::string name) {
  // Used only for the "AA_" prefix; for example, with_prefix("Serenka") builds "AA_Serenka", which
  // becomes "AA_Pomira".
  if (name == "AA_Serenka") return "AA_Pomira";
  if (name == "AA_Orvella") return "AA_Tilvane";
  if (name == "AA_Brelwin") return "AA_Zandomir";
  return name;
}

// Families made for Unicode Tamil; a name that begins with one of them is one of its
// styles or variants ("Noto Sans Tamil UI").
constexpr std::string_view kUnicodeTamilFamilies[] = {
    "Latha",         "Vijaya",       "Noto Sans Tamil", "Noto Serif Tamil", "Lohit Tamil",
    "Tamil Sangam MN", "Tamil MN",   "InaiMathi",       "Mukta Malar",      "Hind Madurai",
    "Catamaran",     "Meera Inimai", "Arima Madurai",   "Kavivanar",        "Baloo Thambi",
    "Pavanam",
};

bool IsUnicodeTamilFamily(std::string_view name) {
  for (std::string_view family : kUnicodeTamilFamilies) {
    // A prefix match, so a style such as "Latha Bold" counts as well.
    if (name.starts_with(family)) return true;
  }
  return false;
}

}  // namespace

// The order decides the result: the tables override every pattern, and the "TSC" prefix is tested
// before the substring, so "TSCu_Serenka" gives TS17 while "MyTSC" gives TS16. An empty result
// marks a font without Tamil text.
std::string FontClassifier::ClassifyFont(std::string_view name) const {
  if (const TypefaceRow* row = settings_->FindTypeface(name)) return row->encoding;
  if (const FontSubstitutionRow* row = settings_->FindFontSubstitution(name)) return row->encoding;
  if (IsUnicodeTamilFamily(name)) return std::string(kUnicodeTag);
  if (name.starts_with("TSC")) return "TS17";
  if (name.find("TSC") != std::string_view::npos) return "TS16";
  if (name.starts_with("Tv_") || IsOwnTypeface(name)) return "TAVL";
  if (name.starts_with("AA_") || name.starts_with("AA-")) return "QOR6";
  if (name.starts_with("TAB")) return "TAB1";
  if (name.starts_with("TAM")) return "TAM1";
  if (name.starts_with("Th")) return "THUN";
  return "";
}

std::string FontClassifier::SubstituteFont(std::string_view name,
                                           std::string_view target_tag) const {
  std::string_view prefix;
  std::string fallback;
  std::string FontSubstitutionRow::*column;
  // The Unicode target shares the TSCu_ column and default with TSCII 1.7.
  if (target_tag == "TS17" || target_tag == "U_TA") {
    prefix = "TSCu_";
    fallback = settings_->default_tscu_font;
    column = &FontSubstitutionRow::tscu_font;
  } else if (target_tag == "TAB1") {
    prefix = "TAB_";
    fallback = settings_->default_tab_font;
    column = &FontSubstitutionRow::tab_font;
  } else if (target_tag == "QOR6") {
    prefix = "AA_";
    fallback = "AA_Pomira";
    column = &FontSubstitutionRow::aa_font;
  } else {
    // Any other tag, such as "TAVL", keeps the original name.
    return std::string(name);
  }
  const bool quorel = prefix == "AA_";
  auto with_prefix = [&](std::string_view rest) {
    std::string candidate = std::string(prefix) + std::string(rest);
    return quorel ? QuorelName(std::move(candidate)) : candidate;
  };

  if (const FontSubstitutionRow* row = settings_->FindFontSubstitution(name)) {
    const std::string& cell = row->*column;
    // A "(null)" or "(NULL)" cell counts as empty, so the typeface row is tried next.
    if (!cell.empty() && cell != "(null)" && cell != "(NULL)") return cell;
  }
  if (const TypefaceRow* row = settings_->FindTypeface(name); row && !row->subst_type.empty()) {
    // For example, subst_type "Brelwin" for target TAB1 gives "TAB_Brelwin".
    return with_prefix(row->subst_type);
  }
  // The suite's own typefaces are returned without checking whether they are installed.
  if (IsOwnTypeface(name)) return with_prefix(name);
  if (name.starts_with("Tv_") || name.starts_with("AA_") || name.starts_with("TSCu_") ||
      name.starts_with("TAB_")) {
    // The name is stripped through its first underscore: "Tv_Orvella" for QOR6 becomes
    // "AA_Orvella", then "AA_Tilvane", and is kept only if installed. With NoInstalledFonts this
    // always gives the fallback.
    const std::string candidate = with_prefix(name.substr(name.find('_') + 1));
    return installed_->IsInstalled(candidate) ? candidate : fallback;
  }
  return fallback;
}

}  // namespace tavel::rtf
