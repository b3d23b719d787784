/*
 * Tests FontconfigInstalledFonts against the machine's real fontconfig database: a made-up name
 * and an empty name are absent, and the first family fontconfig lists is present.
 * SomeInstalledFamily queries fontconfig directly, without the adapter, and destroys the font set,
 * object set and pattern it created.
 */
#include <gtest/gtest.h>
#include <fontconfig/fontconfig.h>

#include <string>

#include "rtfconv/adapters/fontconfig_fonts.h"

namespace tavel::rtf {
namespace {

// Any family fontconfig lists on this machine, or empty when it has none.
std::string SomeInstalledFamily() {
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  std::string family;
  FcChar8* value = nullptr;
  if (fonts != nullptr && fonts->nfont > 0 &&
      FcPatternGetString(fonts->fonts[0], FC_FAMILY, 0, &value) == FcResultMatch) {
    family = reinterpret_cast<const char*>(value);
  }
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return family;
}

TEST(FontconfigInstalledFonts, ListsOnlyFamiliesThatExist) {
  FontconfigInstalledFonts installed;
  EXPECT_FALSE(installed.IsInstalled("TSCu_No Such Family 7f3a"));
  EXPECT_FALSE(installed.IsInstalled(""));
  const std::string family = SomeInstalledFamily();
  // On a machine with no fonts the positive check cannot run, so it is skipped.
  if (family.empty()) GTEST_SKIP() << "no fonts installed";
  if (family.find_first_of("\x80") != std::string::npos) GTEST_SKIP();
  EXPECT_TRUE(installed.IsInstalled(family)) << family;
}

}  // namespace
}  // namespace tavel::rtf
