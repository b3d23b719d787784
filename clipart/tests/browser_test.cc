#include "clipart/core/browser.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "clipart/core/catalogue.h"
#include "clipart/core/dbf_writer.h"
#include "tavel/files.h"

namespace tavel::clipart {
namespace {

namespace fs = std::filesystem;

TEST(FitPictureTest, ScalesByOneRatioOnlyAndNeverEnlarges) {
  struct Case {
    PictureSize picture, area, fitted;
  };
  const Case cases[] = {
      {{100, 50}, {400, 300}, {100, 50}},   // smaller: as it is
      {{400, 300}, {400, 300}, {400, 300}}, // exactly the area
      {{300, 600}, {400, 300}, {150, 300}}, // too high only
      {{800, 100}, {400, 300}, {400, 50}},  // too wide only
      // Too high and too wide: the height ratio alone, so the picture stays wider than
      // the area.
      {{1000, 600}, {400, 300}, {500, 300}},
      {{333, 200}, {100, 100}, {166, 100}},  // truncated, not rounded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.picture.width) + "x" + std::to_string(c.picture.height));
    EXPECT_EQ(FitPicture(c.picture, c.area), c.fitted);
  }
}

class ClipBrowserTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("clipart-browser-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "program");
    fs::create_directories(root_ / "user");
    folders_ = {root_ / "program", root_ / "user", true};
  }
  void TearDown() override { fs::remove_all(root_); }

  // A catalogue of `names` (English, Tamil) whose pictures are "picture <n>".
  void WriteCatalogue(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& names) {
    Result<DbfWriter> writer = DbfWriter::Create(CatalogueFields());
    ASSERT_TRUE(writer);
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string stored = StoredPicture("picture " + std::to_string(i + 1));
      const std::string size = std::to_string(stored.size());
      const std::string_view row[] = {names[i].first, names[i].second, "f.svg", stored, size};
      ASSERT_TRUE(writer->AddRecord(row, i == 1));
    }
    ASSERT_TRUE(WriteFileAtomically(folder / kCatalogueTable, writer->TableBytes({})));
    ASSERT_TRUE(WriteFileAtomically(folder / kCatalogueMemo, writer->MemoBytes()));
  }

  fs::path root_;
  CatalogueFolders folders_;
};

TEST_F(ClipBrowserTest, ListsEveryRecordInOrderAndSwitchesLanguageBackAndForth) {
  WriteCatalogue(folders_.programFolder, {{"Cat", "\xAA\xBB"}, {"Dog", "\xCC"}, {"Bus", "\xDD"}});
  ClipBrowser browser(folders_.programFolder / kCatalogueTable);
  EXPECT_EQ(browser.LanguageCaption(), kEnglishCaption);

  Result<std::vector<std::string>> english = browser.Names(false);
  ASSERT_TRUE(english) << english.error().message;
  ASSERT_EQ(english->size(), 3u);  // the deleted second record is a line too
  EXPECT_EQ((*english)[0], "Cat" + std::string(37, ' '));
  EXPECT_EQ((*english)[2].substr(0, 3), "Bus");

  Result<std::vector<std::string>> tamil = browser.SwitchLanguage();
  ASSERT_TRUE(tamil);
  EXPECT_TRUE(browser.tamilNames());
  EXPECT_EQ(browser.LanguageCaption(), kTamilCaption);
  EXPECT_EQ((*tamil)[0].substr(0, 2), "\xAA\xBB");

  Result<std::vector<std::string>> again = browser.SwitchLanguage();
  ASSERT_TRUE(again);
  EXPECT_FALSE(browser.tamilNames());
  EXPECT_EQ(browser.LanguageCaption(), kEnglishCaption);
  EXPECT_EQ(*again, *english);

  // Line i is record i + 1; a line past the table is no picture, but the catalogue was read.
  EXPECT_EQ(**browser.Picture(0), "picture 1");
  EXPECT_EQ(**browser.Picture(2), "picture 3");
  ASSERT_TRUE(browser.Picture(3));
  EXPECT_FALSE(*browser.Picture(3));
}

TEST_F(ClipBrowserTest, AnUnreadableCatalogueChangesNeitherListNorLanguage) {
  ClipBrowser browser(folders_.programFolder / kCatalogueTable);
  EXPECT_FALSE(browser.Names(false));
  EXPECT_FALSE(browser.SwitchLanguage());
  EXPECT_FALSE(browser.tamilNames());
  EXPECT_FALSE(browser.Picture(0));
}

TEST_F(ClipBrowserTest, ReadsInPlaceWhenItCanElseFromTheUsersCopyMadeOnce) {
  WriteCatalogue(folders_.programFolder, {{"Cat", "\xAA"}});
  const fs::path shipped = folders_.programFolder / kCatalogueTable;
  const fs::path copy = folders_.userFolder / kCatalogueTable;

  CataloguePlace place = ChooseCatalogue(folders_);
  EXPECT_EQ(place.catalogPath, shipped);
  EXPECT_FALSE(place.askToCopy);

  // A network folder: the user's copy, asked for while it is missing.
  CatalogueFolders network = folders_;
  network.programFolderLocal = false;
  place = ChooseCatalogue(network);
  EXPECT_EQ(place.catalogPath, copy);
  EXPECT_TRUE(place.askToCopy);

  // An older copy is replaced.
  std::ofstream(copy) << "old";
  ASSERT_TRUE(CopyCatalogue(network));
  EXPECT_EQ(*ReadWholeFile(copy), *ReadWholeFile(shipped));
  EXPECT_EQ(*ReadWholeFile(folders_.userFolder / kCatalogueMemo), *ReadWholeFile(folders_.programFolder / kCatalogueMemo));
  place = ChooseCatalogue(network);
  EXPECT_EQ(place.catalogPath, copy);
  EXPECT_FALSE(place.askToCopy);
  EXPECT_EQ(ClipBrowser(place.catalogPath).Names(false)->size(), 1u);

  // A shipped table without its memo cannot be read in place either.
  fs::remove(folders_.programFolder / kCatalogueMemo);
  EXPECT_EQ(ChooseCatalogue(folders_).catalogPath, copy);
  EXPECT_FALSE(CopyCatalogue(folders_));
}

}  // namespace
}  // namespace tavel::clipart
