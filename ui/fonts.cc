/*
 * Makes the suite's 8-bit families available to this program. When the marker family is already
 * installed, nothing is loaded. Otherwise every .fpk pack in the data folder is read in name
 * order, and each font in it is registered with Qt for this process only. The added count and
 * per-pack errors are collected in the result, not thrown.
 */
#include "ui/fonts.h"

#include <QByteArray>
#include <QFontDatabase>

#include <algorithm>
#include <fstream>

#include "panel/fonts/font_pack.h"
#include "ui/core/encoding_fonts.h"

namespace tavel::ui {
namespace {

// A pack's size field allows 99 MB a font; a damaged pack must not make us allocate that.
constexpr uint64_t kMaxFontBytes = uint64_t{16} << 20;

bool HasFamily(std::string_view family) {
  return QFontDatabase::hasFamily(QString::fromLatin1(family.data(), static_cast<qsizetype>(family.size())));
}

}  // namespace

SuiteFonts LoadSuiteFonts(const std::filesystem::path& tavelHome) {
  SuiteFonts result;
  // Session fonts found: added stays 0 and no pack is opened.
  if (HasFamily(kSuiteMarkerFamily)) {
    result.fromSession = true;
    return result;
  }
  std::error_code error;
  std::vector<std::filesystem::path> packs;
  // With the error_code overload, a missing or unreadable folder yields no packs instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(tavelHome, error)) {
    if (entry.path().extension() == ".fpk") packs.push_back(entry.path());
  }
  // Sorting gives a fixed load order and error order, whatever order the directory lists.
  std::sort(packs.begin(), packs.end());
  for (const auto& pack : packs) {
    std::ifstream in(pack, std::ios::binary);
    auto onFont = [&](const std::string& name, uint64_t size, std::istream& stream) -> Status {
      // Refused before any buffer is allocated for it.
      if (size > kMaxFontBytes) return Error{name + ": too large for a font"};
      QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
      if (!stream.read(bytes.data(), static_cast<std::streamsize>(size))) {
        return Error{fonts::PackErrorText(fonts::PackRead::kCopy)};
      }
      if (QFontDatabase::addApplicationFontFromData(bytes) < 0) return Error{name + ": not a font"};
      ++result.added;
      return Ok();
    };
    const auto outcome = fonts::FontPackReader::Read(in, onFont);
    // Each error is prefixed with the pack's file name, as in "a.fpk: x: not a font".
    for (const auto& e : outcome.errors) result.errors.push_back(pack.filename().string() + ": " + e);
  }
  return result;
}

}  // namespace tavel::ui
