#include "platform/paths/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>

#include "platform/testing/testing.h"

namespace {

namespace fs = std::filesystem;
using namespace tavel::platform;

// Sets or clears an environment variable for one test and restores it afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) setenv(name, value, 1); else unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_) setenv(name_, old_->c_str(), 1); else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PathsTest, XdgVariablesCountOnlyWhenAbsolute) {
  tavel::testing::TempDir config;
  ScopedVariable home("HOME", "/home/kavi");
  ScopedVariable tmp("TMPDIR", nullptr);
  ScopedVariable runtime("XDG_RUNTIME_DIR", "relative/run");
  ScopedVariable data("XDG_DATA_HOME", nullptr);
  ScopedVariable cfg("XDG_CONFIG_HOME", config.path().c_str());
  ScopedVariable user_home("USER_HOME", nullptr);

  EXPECT_EQ(TempFolder(), "/tmp");
  EXPECT_EQ(RuntimeFolder(), "/tmp");
  EXPECT_EQ(AppDataFolder(), "/home/kavi/.local/share");
  EXPECT_EQ(UserHome(), "/home/kavi/.local/share/Quorel");
  EXPECT_EQ(StartupFolder(), config.path() / "autostart");
  EXPECT_EQ(PersonalFolder(), "/home/kavi/Documents");

  std::ofstream(config.path() / "user-dirs.dirs")
      << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/Ka\xE0\xAE\xAA\xE0\xAF\x8D\"\n";
  EXPECT_EQ(PersonalFolder(), "/home/kavi/Ka\xE0\xAE\xAA\xE0\xAF\x8D");

  ScopedVariable data2("XDG_DATA_HOME", "/srv/data");
  ScopedVariable tmp2("TMPDIR", "/var/tmp");
  EXPECT_EQ(UserHome(), "/srv/data/Quorel");
  EXPECT_EQ(TempFolder(), "/var/tmp");

  // Folders come without trailing slashes.
  ScopedVariable home2("HOME", "/home/kavi/");
  ScopedVariable data3("XDG_DATA_HOME", "/d//");
  EXPECT_EQ(HomeFolder(), "/home/kavi");
  EXPECT_EQ(FindHomeFolder(), fs::path("/home/kavi"));
  EXPECT_EQ(AppDataFolder().string(), "/d");
}

TEST(PathsTest, UserDirsEntries) {
  struct Case {
    const char* text;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", fs::path("/h/Docs")},
      {"XDG_DOCUMENTS_DIR=\"/data/docs\"", fs::path("/data/docs")},
      {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", fs::path("/h")},
      {"XDG_DOCUMENTS_DIRX=\"/x\"\nXDG_DOCUMENTS_DIR=\"$HOME/D\"", fs::path("/h/D")},
      {"XDG_DOCUMENTS_DIR=\"/srv/docs/\"", fs::path("/srv/docs")},
      {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"", fs::path("/h/My \"Docs\"")},
      {"  XDG_DOCUMENTS_DIR=\"$HOME/Indented\"", fs::path("/h/Indented")},
      {"# XDG_DOCUMENTS_DIR=\"/commented\"", std::nullopt},
      // The file is sourced: the last valid assignment counts.
      {"XDG_DOCUMENTS_DIR=\"/first\"\nXDG_DOCUMENTS_DIR=\"/second\"\nXDG_DOCUMENTS_DIR=\"bad\"",
       fs::path("/second")},
      {"XDG_DOCUMENTS_DIR=$HOME/unquoted\n", std::nullopt},
      {"XDG_DOCUMENTS_DIR=\"relative\"\n", std::nullopt},
      {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseUserDirs(c.text, "XDG_DOCUMENTS_DIR", "/h"), c.expected) << c.text;
  }
}

TEST(PathsTest, TavelHomeFromTheEnvironmentOrBesideTheProgram) {
  tavel::testing::TempDir root;
  fs::create_directories(root.path() / "bin");
  EXPECT_EQ(TavelHomeForProgram(root.path() / "bin" / "tavel"), root.path() / "bin");
  fs::create_directories(root.path() / "share" / "tavel");
  EXPECT_EQ(TavelHomeForProgram(root.path() / "bin" / "tavel"), root.path() / "share" / "tavel");

  {
    ScopedVariable unset_home("TAVEL_HOME", nullptr);
    EXPECT_FALSE(TavelHome().empty());
  }
  ScopedVariable keep_home("TAVEL_HOME", nullptr);
  ScopedVariable keep_user("USER_HOME", nullptr);
  ASSERT_TRUE(SetProgramEnvironment("/opt/tavel", "/home/kavi/q"));
  EXPECT_EQ(TavelHome(), "/opt/tavel");
  EXPECT_EQ(UserHome(), "/home/kavi/q");
  EXPECT_STREQ(getenv("TAVEL_HOME"), "/opt/tavel");
}

}  // namespace
