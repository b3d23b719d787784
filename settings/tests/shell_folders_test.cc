/*
 * Checks ReadShellFolders, which derives the AppData, Personal and Startup folders from an
 * environment lookup and an account home folder, so the real environment of the process is never
 * read. Env turns a map into that lookup, which lets each case fix exactly which variables exist.
 * The first test covers HOME, the XDG data and config variables and the fallback to the account
 * home. The second writes a user-dirs.dirs file under a temporary XDG_CONFIG_HOME and checks how
 * its documents line changes Personal.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "settings/shell_folders.h"

namespace tavel {
namespace {

namespace fs = std::filesystem;

// The lambda captures its own copy of the map, so the lookup stays valid after the argument is
// gone; a name that is not in the map gives nullopt, which stands for an unset variable.
EnvironmentLookup Env(std::map<std::string, std::string> vars) {
  return [vars](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(ShellFolders, FollowTheXdgVariables) {
  // In the first case HOME wins over the given account home. In the second, trailing slashes of
  // HOME and XDG_DATA_HOME are dropped, AppData is XDG_DATA_HOME itself, and Startup is
  // XDG_CONFIG_HOME plus autostart.
  const struct {
    std::map<std::string, std::string> env;
    std::optional<std::string> account_home;
    const char* app_data;
    const char* personal;
    const char* startup;
  } cases[] = {
      {{{"HOME", "/home/kavi"}}, "/root", "/home/kavi/.local/share", "/home/kavi/Documents",
       "/home/kavi/.config/autostart"},
      {{{"HOME", "/home/kavi/"}, {"XDG_DATA_HOME", "/d/"}, {"XDG_CONFIG_HOME", "/c"}}, {},
       "/d", "/home/kavi/Documents", "/c/autostart"},
      // Relative XDG folders are invalid and ignored.
      {{{"HOME", "/h"}, {"XDG_DATA_HOME", "d"}, {"XDG_CONFIG_HOME", "c"}}, {},
       "/h/.local/share", "/h/Documents", "/h/.config/autostart"},
      // No HOME: the account's home folder.
      {{}, "/var/lib/kavi", "/var/lib/kavi/.local/share", "/var/lib/kavi/Documents",
       "/var/lib/kavi/.config/autostart"},
  };
  for (const auto& c : cases) {
    auto folders = ReadShellFolders(Env(c.env), c.account_home);
    ASSERT_TRUE(folders) << c.app_data;
    EXPECT_EQ(folders->AppData, c.app_data);
    EXPECT_EQ(folders->Personal, c.personal);
    EXPECT_EQ(folders->Startup, c.startup);
  }
  // If there is neither a HOME nor an account home, or both are empty, no folder can be derived
  // and the result is an error.
  EXPECT_FALSE(ReadShellFolders(Env({}), std::nullopt));
  EXPECT_FALSE(ReadShellFolders(Env({{"HOME", ""}}), std::string()));
}

TEST(ShellFolders, DocumentsFolderFromUserDirs) {
  // The process id in the name keeps this folder apart from other runs of the test that go on at
  // the same time.
  const fs::path config = fs::temp_directory_path() / ("tavel-userdirs-" + std::to_string(getpid()));
  fs::create_directories(config);
  const struct {
    const char* line;
    const char* expected;
  } cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", "/h/Dokumente"},
      {"XDG_DOCUMENTS_DIR=\"/srv/docs/\"", "/srv/docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"", "/h/My \"Docs\""},
      {"# XDG_DOCUMENTS_DIR=\"/commented\"", "/h/Documents"},
      {"XDG_DOCUMENTS_DIR=\"relative\"", "/h/Documents"},
      {"XDG_DOWNLOAD_DIR=\"/dl\"", "/h/Documents"},
  };
  for (const auto& c : cases) {
    // Each case rewrites the whole file, so it holds only the desktop line and the case's own
    // line; the desktop line checks that other XDG_*_DIR entries are not taken for the documents
    // folder.
    std::ofstream(config / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" << c.line << "\n";
    auto folders = ReadShellFolders(Env({{"HOME", "/h"}, {"XDG_CONFIG_HOME", config.string()}}), {});
    ASSERT_TRUE(folders);
    // $HOME expands to the lookup's HOME, a trailing slash is dropped and escaped quotes are
    // unescaped; a line that is commented out, relative or absent falls back to HOME plus
    // Documents.
    EXPECT_EQ(folders->Personal, c.expected) << c.line;
  }
  fs::remove_all(config);
}

}  // namespace
}  // namespace tavel
