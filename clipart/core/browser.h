// What the clip art window decides without a screen: where the catalogue is, the list of
// names in either language, the picture of a line and how large it is drawn.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tavel/result.h"

namespace tavel::clipart {

inline constexpr std::string_view kEnglishCaption = "English Names :";
// "Tamil names :" in Tavel bytes.
inline constexpr std::string_view kTamilCaption = "\xB0\xC1\xE2\xBF \x97\xBA\xC6\xD1\x8D\xE8 :";

inline constexpr std::string_view kCopyQuestion =
    "Quorel Clip Art needs to copy some data files into your local drive in order to run. This is "
    "not a problem and will only be done once. Click Ok to allow ClipArt to copy the files and "
    "run - or click Cancel to exit.";

// The catalogue is read where the program's data is when it can be read there in place;
// otherwise from a copy in the user's data folder, made once after asking.
struct CatalogueFolders {
  std::filesystem::path programFolder;  // the shipped catalogue and help page
  std::filesystem::path userFolder;
  bool programFolderLocal = true;       // false on a network file system
};

struct CataloguePlace {
  std::filesystem::path catalogPath;
  bool askToCopy = false;  // the user's copy does not exist yet
};

CataloguePlace ChooseCatalogue(const CatalogueFolders& folders);

// Copies table and memo from the program's folder into the user's, replacing older copies;
// each file appears complete or not at all.
Status CopyCatalogue(const CatalogueFolders& folders);

struct PictureSize {
  int width = 0;
  int height = 0;
  bool operator==(const PictureSize&) const = default;
};

// Never enlarged. A picture lower than the area keeps its proportions by the height ratio
// alone, even when it is also wider than the area; only a picture that fits in height but
// not in width is scaled by the width ratio.
PictureSize FitPicture(PictureSize picture, PictureSize area);

// The list and pictures of one catalogue. Every call opens the table afresh and closes it,
// so a catalogue replaced on disk is read as it is now.
class ClipBrowser {
 public:
  ClipBrowser() = default;
  explicit ClipBrowser(std::filesystem::path catalogPath) : catalogPath_(std::move(catalogPath)) {}

  const std::filesystem::path& catalogPath() const { return catalogPath_; }
  void SetCatalogPath(std::filesystem::path catalogPath) { catalogPath_ = std::move(catalogPath); }
  bool tamilNames() const { return tamilNames_; }
  // The language button's caption: the language listed now.
  std::string_view LanguageCaption() const { return tamilNames_ ? kTamilCaption : kEnglishCaption; }

  // One line per record in table order, names as stored (Tamil ones as Tavel bytes).
  // Fails, changing nothing, when the catalogue cannot be read.
  Result<std::vector<std::string>> Names(bool tamil) const;
  // The other language's list; the language changes only when it could be read.
  Result<std::vector<std::string>> SwitchLanguage();

  // The metafile of list line `line`. The outer result fails when the catalogue cannot be
  // read, the inner one when the record holds no picture that can be read.
  Result<Result<std::string>> Picture(size_t line) const;

 private:
  std::filesystem::path catalogPath_;
  bool tamilNames_ = false;
};

}  // namespace tavel::clipart
