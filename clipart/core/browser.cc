/*
 * Decides where the clip art catalogue is read from, copies it into the user's folder when asked,
 * scales a picture to fit an area, and serves the list of names and the picture of a line.
 * ChooseCatalogue runs first. Its askToCopy tells the caller whether CopyCatalogue must run before
 * a ClipBrowser is given the path. ClipBrowser holds only the path and the chosen language, and it
 * reopens the catalogue on every call.
 */
#include "clipart/core/browser.h"

#include <cmath>
#include <fstream>
#include <system_error>

#include "clipart/core/catalogue.h"
#include "tavel/files.h"

namespace tavel::clipart {
namespace fs = std::filesystem;

namespace {

bool Readable(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return in.good();
}

}  // namespace

CataloguePlace ChooseCatalogue(const CatalogueFolders& folders) {
  const fs::path shipped = folders.programFolder / kCatalogueTable;
  // The shipped table is used in place only when the folder is local and both the table and its
  // memo can be opened; otherwise the user's copy is chosen.
  if (folders.programFolderLocal && Readable(shipped) && Readable(folders.programFolder / kCatalogueMemo)) {
    return {shipped, false};
  }
  const fs::path copy = folders.userFolder / kCatalogueTable;
  std::error_code error;
  // The error_code overload keeps exists from throwing. On an error it reports false, so askToCopy
  // is set as if no copy existed.
  return {copy, !fs::exists(copy, error)};
}

Status CopyCatalogue(const CatalogueFolders& folders) {
  // The memo goes first: a table without its memo would be taken for a finished copy.
  for (std::string_view name : {kCatalogueMemo, kCatalogueTable}) {
    Result<std::string> bytes = ReadWholeFile(folders.programFolder / name);
    // The loop stops at the first failed read or write, so a failed memo copy leaves the table
    // file untouched.
    if (!bytes) return bytes.error();
    if (Status written = WriteFileAtomically(folders.userFolder / name, *bytes); !written) return written;
  }
  return Ok();
}

PictureSize FitPicture(PictureSize picture, PictureSize area) {
  double scale = 1;
  // Height is tested first. A 400x300 picture in a 200x200 area scales by 200/300 to 266x200,
  // which is still wider than the area. A 400x100 picture fits in height, so it scales by 200/400
  // to 200x50.
  if (area.height < picture.height) {
    scale = static_cast<double>(area.height) / picture.height;
  } else if (area.width < picture.width) {
    scale = static_cast<double>(area.width) / picture.width;
  }
  return {static_cast<int>(std::trunc(picture.width * scale)), static_cast<int>(std::trunc(picture.height * scale))};
}

Result<std::vector<std::string>> ClipBrowser::Names(bool tamil) const {
  Result<Catalogue> catalogue = Catalogue::Open(catalogPath_);
  if (!catalogue) return catalogue.error();
  std::vector<std::string> names;
  names.reserve(catalogue->Count());
  // List line i is record i, so Picture can take the same index.
  for (size_t i = 0; i < catalogue->Count(); ++i) names.emplace_back(catalogue->Name(i, tamil));
  return names;
}

Result<std::vector<std::string>> ClipBrowser::SwitchLanguage() {
  Result<std::vector<std::string>> names = Names(!tamilNames_);
  // On failure the flag stays as it was, so LanguageCaption keeps matching the list on screen.
  if (names) tamilNames_ = !tamilNames_;
  return names;
}

Result<Result<std::string>> ClipBrowser::Picture(size_t line) const {
  Result<Catalogue> catalogue = Catalogue::Open(catalogPath_);
  if (!catalogue) return catalogue.error();
  // A line past the end gives the inner error, numbered from 1, while the outer result still
  // succeeds.
  if (line >= catalogue->Count()) return Result<std::string>(Error{"no record " + std::to_string(line + 1)});
  Result<std::string_view> picture = catalogue->Picture(line);
  if (!picture) return Result<std::string>(picture.error());
  return Result<std::string>(std::string(*picture));
}

}  // namespace tavel::clipart
