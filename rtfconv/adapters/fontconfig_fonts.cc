/*
 * Reports whether a font family is installed by asking fontconfig to list the fonts with exactly
 * that family name.
 */
#include "rtfconv/adapters/fontconfig_fonts.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>

#include "tavel/cp1252.h"

namespace tavel::rtf {

bool FontconfigInstalledFonts::IsInstalled(std::string_view family) const {
  // An empty name is reported as not installed.
  if (family.empty()) return false;
  const std::string utf8 = BytesToCp1252Utf8(family);
  // Listing (not matching) so that fontconfig's fallbacks do not count as installed.
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                    &FcPatternDestroy);
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
      FcObjectSetBuild(FC_FAMILY, nullptr), &FcObjectSetDestroy);
  // If fontconfig cannot create the pattern or the object set, the font counts as not installed.
  if (!pattern || !objects) return false;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
      FcFontList(nullptr, pattern.get(), objects.get()), &FcFontSetDestroy);
  // A null list or an empty one means the family is not installed.
  return fonts && fonts->nfont > 0;
}

}  // namespace tavel::rtf
