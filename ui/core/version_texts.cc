/*
 * Formats the build's compiled-in version numbers into the about box's program and engine lines.
 */
#include "ui/core/version_texts.h"

#include <cstdio>

#include "ui/build_version.h"

namespace tavel::ui {
namespace {

std::string Format(const char* pattern, const VersionNumbers& v) {
  char text[64];
  // The pattern takes only the three version numbers, and BuildText formats build separately.
  // snprintf cuts anything past 63 characters.
  std::snprintf(text, sizeof text, pattern, v.major, v.minor, v.patch);
  return text;
}

}  // namespace

VersionNumbers BuildVersion() {
  return {TAVEL_VERSION_MAJOR, TAVEL_VERSION_MINOR, TAVEL_VERSION_PATCH, TAVEL_BUILD_NUMBER};
}

std::string VerText(const VersionNumbers& v) { return Format("Ver %d.%d.%d", v); }

std::string BuildText(const VersionNumbers& v) { return "Build " + std::to_string(v.build); }

std::string ProgramVersionLine(const VersionNumbers& v) {
  // For example, {1, 2, 3, 4} gives "Quorel Ver 1.2.3 (Build 4)".
  return "Quorel " + VerText(v) + " (" + BuildText(v) + ")";
}

std::string EngineVersionLine(const VersionNumbers& v) {
  return Format("DLL Version %d.%d.%d", v) + " (" + BuildText(v) + ")";
}

}  // namespace tavel::ui
