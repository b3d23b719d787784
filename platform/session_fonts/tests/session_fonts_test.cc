/*
 * Runs SessionFonts against real fontconfig. SetUp points the XDG configuration, cache and runtime
 * variables at a scratch folder and copies a system font there, so registrations land under it.
 * The tests check that the fonts are listed and cached until release, that a registration left by
 * a killed holder is removed, and that a bad file registers nothing.
 */
#include "platform/session_fonts/session_fonts.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "platform/testing/testing.h"

namespace {

namespace fs = std::filesystem;
using tavel::platform::SessionFonts;
using tavel::testing::ChildProcess;

// A small free font from the system, copied so that the test owns its fixture.
constexpr char kSystemFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Oblique.ttf";

class SessionFontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The user's configuration, cache and runtime folders all live in the scratch folder.
    for (const char* sub : {"config", "cache", "run", "extracted"}) {
      fs::create_directories(root_.path() / sub);
    }
    setenv("XDG_CONFIG_HOME", (root_.path() / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_.path() / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_.path() / "run").c_str(), 1);
    font_ = root_.path() / "extracted" / "Tv_Test.ttf";
    fs::copy_file(kSystemFont, font_);
  }

  // The font files that fontconfig lists for every program of the session.
  static std::string ListedFiles() {
    // fc-list runs as a separate process, so it reads the conf.d fragment just as another program
    // of the session would; ":" matches every font and "file" prints only the paths.
    auto list = ChildProcess::Start({"fc-list", ":", "file"});
    EXPECT_TRUE(list);
    std::string all, line;
    while (!(line = list->ReadLine(10000)).empty()) all += line + "\n";
    EXPECT_EQ(list->Wait(), 0);
    return all;
  }

  tavel::testing::TempDir root_;
  fs::path font_;
};

TEST_F(SessionFontsTest, AddedFontsAreListedUntilReleased) {
  auto fonts = SessionFonts::Add({font_});
  ASSERT_TRUE(fonts) << fonts.error().message;
  const std::string copy = (fonts->folder() / "Tv_Test.ttf").string();
  EXPECT_NE(ListedFiles().find(copy), std::string::npos);
  // Scanned once here, not by every program that starts.
  const auto* folder = reinterpret_cast<const FcChar8*>(fonts->folder().c_str());
  // The cache is valid here only because Add's UpdateCache wrote it; after Release it must be
  // gone.
  EXPECT_TRUE(FcDirCacheValid(folder));

  ASSERT_TRUE(fonts->Release());
  EXPECT_FALSE(FcDirCacheValid(folder));
  EXPECT_EQ(ListedFiles().find("Tv_Test"), std::string::npos);
  EXPECT_TRUE(fs::exists(font_));  // the caller's file stays
  // Empty runtime and conf.d folders show that Release removed the copied folder and the fragment,
  // not just the listing.
  EXPECT_TRUE(fs::is_empty(root_.path() / "run"));
  EXPECT_TRUE(fs::is_empty(root_.path() / "config" / "fontconfig" / "conf.d"));
}

TEST_F(SessionFontsTest, ARegistrationLeftByAKilledProgramGoesAtTheNextStart) {
  // The holder adds the font, prints its folder and waits, so it never releases anything.
  auto holder = ChildProcess::Start({FONT_HOLDER, font_.string()});
  ASSERT_TRUE(holder);
  std::string said = holder->ReadLine(10000);
  ASSERT_TRUE(said.starts_with("added ")) << said;
  // The 6 skips "added ", leaving the holder's folder path.
  const fs::path stale_folder = said.substr(6);

  // While the holder lives, another registration leaves it alone.
  fs::path other = root_.path() / "extracted" / "Tv_Other.ttf";
  fs::copy_file(font_, other);
  {
    auto fonts = SessionFonts::Add({other});
    ASSERT_TRUE(fonts);
    // The holder's recorded pid and start time still match a running process, so this Add's
    // RemoveStale skips it; the inner fonts are released at the closing brace.
    EXPECT_TRUE(fs::exists(stale_folder));
  }

  holder->Signal(SIGKILL);
  holder->Wait();
  // A killed process runs no destructor, so its fragment still lists the folder until the next Add
  // cleans it up.
  EXPECT_NE(ListedFiles().find(stale_folder.string()), std::string::npos);
  auto fonts = SessionFonts::Add({other});
  ASSERT_TRUE(fonts);
  EXPECT_FALSE(fs::exists(stale_folder));
  const std::string listed = ListedFiles();
  EXPECT_EQ(listed.find(stale_folder.string()), std::string::npos);
  EXPECT_NE(listed.find((fonts->folder() / "Tv_Other.ttf").string()), std::string::npos);
}

TEST_F(SessionFontsTest, FilesThatAreNotFontsRegisterNothing) {
  fs::path text = root_.path() / "extracted" / "notes.ttf";
  std::ofstream(text) << "not a font";
  struct Case {
    fs::path file;
    const char* error;
  };
  const Case cases[] = {
      {text, "not a font file"},
      {root_.path() / "extracted" / "missing.ttf", "No such file or directory"},
  };
  for (const Case& c : cases) {
    // font_ is valid, so the failure must come from the second file; CheckFont runs before any
    // copy, so nothing of font_ is left behind.
    auto fonts = SessionFonts::Add({font_, c.file});
    ASSERT_FALSE(fonts);
    EXPECT_NE(fonts.error().message.find(c.error), std::string::npos) << fonts.error().message;
  }
  EXPECT_TRUE(fs::is_empty(root_.path() / "run"));
  // Checks fail before conf.d is created, so the folder may be absent; either absent or empty
  // passes.
  EXPECT_FALSE(fs::exists(root_.path() / "config" / "fontconfig" / "conf.d") &&
               !fs::is_empty(root_.path() / "config" / "fontconfig" / "conf.d"));
}

}  // namespace
