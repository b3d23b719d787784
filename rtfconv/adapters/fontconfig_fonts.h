// The installed-font check through fontconfig.
#pragma once

#include "rtfconv/font_classifier.h"

namespace tavel::rtf {

class FontconfigInstalledFonts final : public InstalledFonts {
 public:
  // Font names in documents are Windows-1252 bytes; fontconfig wants UTF-8.
  bool IsInstalled(std::string_view family) const override;
};

}  // namespace tavel::rtf
