// Real fonts: a collection built from the system's DejaVu fonts splits into files that
// FreeType loads, and the installer's fonts become visible to fontconfig until released.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "panel/fonts/font_collection.h"
#include "panel/fonts/font_installer.h"
#include "panel/fonts/font_pack.h"
#include "panel/fonts/session_registry.h"
#include "panel/fonts/tests/collection_builder.h"
#include "tavel/files.h"

namespace tavel::fonts {
namespace {

namespace fs = std::filesystem;
// These tests read fonts from this system folder and need it to be present.
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu";

// Returns the family name only when FreeType parses the bytes as face 0 and renders 'A' at 16
// pixels to a bitmap with rows. Any failure gives "", which then fails the comparison.
std::string FamilyOf(const std::string& font) {
  FT_Library library;
  if (FT_Init_FreeType(&library)) return "";
  FT_Face face;
  std::string family;
  if (!FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(font.data()),
                          static_cast<FT_Long>(font.size()), 0, &face)) {
    FT_Set_Pixel_Sizes(face, 0, 16);
    if (face->family_name && !FT_Load_Char(face, 'A', FT_LOAD_RENDER) && face->glyph->bitmap.rows > 0) {
      family = face->family_name;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return family;
}

// Collects the command's standard output; a failed popen gives "".
std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer;
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    pclose(pipe);
  }
  return out;
}

class RealFonts : public ::testing::Test {
 protected:
  // HOME and the XDG folders point into a per-process tree, so fontconfig's configuration and
  // cache, and the runtime folder the session fonts are expected under, stay apart from the user's
  // own.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("fontpack_real_" + std::to_string(getpid()));
    for (const char* dir : {"home", "user", "tmp", "config", "runtime", "cache"}) fs::create_directories(root_ / dir);
    setenv("HOME", root_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(RealFonts, SplitCollectionFontsLoadInFreeType) {
  const std::string sans = *ReadWholeFile(kDejaVu / "DejaVuSans.ttf");
  const std::string mono = *ReadWholeFile(kDejaVu / "DejaVuSansMono.ttf");
  // The collection of two real fonts must split into fonts that FreeType still reads, each keeping
  // its own family name.
  const std::string ttc = testing::MakeCollection({sans, mono});
  auto first = ExtractCollectionFont(ttc, 0);
  auto second = ExtractCollectionFont(ttc, 1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(FamilyOf(*first), "DejaVu Sans");
  EXPECT_EQ(FamilyOf(*second), "DejaVu Sans Mono");
}

TEST_F(RealFonts, InstalledFontsAreSeenBySessionUntilReleased) {
  const std::string mono = *ReadWholeFile(kDejaVu / "DejaVuSansMono.ttf");
  ASSERT_TRUE(WriteFileAtomically(root_ / "home" / "test.fpk",
                                  *WriteFontPack("test", "", {{"TA_Mono.ttf", mono}})));
  DesktopSessionFonts session;
  // "TA_Mono.ttf" falls in family 5, which "111111" selects.
  FontInstaller installer({root_ / "home", root_ / "user", root_ / "tmp"}, "111111", session);
  auto report = installer.Prepare(false);
  ASSERT_TRUE(report.errors.empty()) << report.errors[0];
  ASSERT_EQ(report.added.size(), 1u);
  const std::string listed = RunCommand("fc-list : file family");
  // Finding the runtime folder in the fc-list output shows that the added font is visible to
  // fontconfig.
  EXPECT_NE(listed.find((root_ / "runtime").string()), std::string::npos) << listed;
  installer.Release();
  // After Release the runtime folder must be gone from the files fontconfig lists.
  EXPECT_EQ(RunCommand("fc-list : file").find((root_ / "runtime").string()), std::string::npos);
  // The extracted file stays for the next start.
  EXPECT_TRUE(fs::exists(report.added[0]));
}

}  // namespace
}  // namespace tavel::fonts
