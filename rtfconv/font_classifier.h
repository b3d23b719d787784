// Which Tamil encoding a font carries, and which font replaces it for a target.
#pragma once

#include <string>
#include <string_view>

#include "rtfconv/converter_settings.h"

namespace tavel::rtf {

// Answers whether a font family is installed on this machine.
class InstalledFonts {
 public:
  virtual ~InstalledFonts() = default;
  virtual bool IsInstalled(std::string_view family) const = 0;
};

// For callers without a font service (tests, the fuzzer): nothing is installed.
class NoInstalledFonts final : public InstalledFonts {
 public:
  bool IsInstalled(std::string_view) const override { return false; }
};

class FontClassifier {
 public:
  // Both are borrowed and must outlive the classifier.
  FontClassifier(const ConverterSettings& settings, const InstalledFonts& installed)
      : settings_(&settings), installed_(&installed) {}

  // The encoding tag of a font, or empty when it carries no Tamil text.
  std::string ClassifyFont(std::string_view font_name) const;

  // The font that replaces `font_name` in a document converted to `target_tag`. A target
  // that is none of the four conversion targets keeps the name.
  std::string SubstituteFont(std::string_view font_name, std::string_view target_tag) const;

 private:
  const ConverterSettings* settings_;
  const InstalledFonts* installed_;
};

}  // namespace tavel::rtf
