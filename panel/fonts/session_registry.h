// The font installer's fonts in the desktop session, through the platform's session fonts.
#pragma once

#include <optional>

#include "panel/fonts/font_installer.h"
#include "platform/session_fonts/session_fonts.h"

namespace tavel::fonts {

class DesktopSessionFonts final : public SessionFontRegistry {
 public:
  Status Add(const std::vector<std::filesystem::path>& files) override {
    Release();
    auto added = platform::SessionFonts::Add(files);
    if (!added) return added.error();
    fonts_.emplace(std::move(*added));
    return Ok();
  }
  void Release() override {
    if (fonts_) fonts_->Release();
    fonts_.reset();
  }

 private:
  std::optional<platform::SessionFonts> fonts_;
};

}  // namespace tavel::fonts
