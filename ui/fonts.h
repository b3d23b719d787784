// The suite's 8-bit fonts for a window program: the control panel's session fonts when
// they are in place, else the font packs of the data folder loaded for this program only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tavel::ui {

struct SuiteFonts {
  bool fromSession = false;          // the desktop had them already
  int added = 0;                     // fonts this program loaded from the packs
  std::vector<std::string> errors;   // packs that could not be read, and why
};

// Makes the suite's families usable by this program's widgets. Needs a QGuiApplication.
SuiteFonts LoadSuiteFonts(const std::filesystem::path& tavelHome);

}  // namespace tavel::ui
