/*
 * Tests the shell helpers against real processes. The fixture puts a script named xdg-open at the
 * front of $PATH, and that script writes each argument it gets on its own line to a file, so
 * OpenWithDesktop can be checked by reading that file. StartProgram is checked by running touch
 * with names full of shell characters, and by the error texts of programs that cannot start.
 * IsAddress is checked against a table of addresses and paths. SetUp changes PATH and TearDown
 * puts it back, so later tests see the old search path.
 */
#include "platform/shell/shell.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/testing/testing.h"
#include "tavel/files.h"

namespace {

namespace fs = std::filesystem;
using namespace tavel::platform;

// The started program runs on its own; wait a little for the file it writes.
std::string WaitForFile(const fs::path& file) {
  // Polls up to 300 times, 10 ms apart, for about three seconds in all. It accepts the text only
  // once it ends in a line end, and returns an empty string when time runs out.
  for (int i = 0; i < 300; ++i) {
    if (auto text = tavel::ReadWholeFile(file); text && !text->empty() && text->back() == '\n') {
      return *text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A stand-in for the desktop's opener that records its arguments one per line.
    fs::path opener = dir_.path() / "xdg-open";
    // The script writes to a ".tmp" name and then renames it, so WaitForFile never reads a
    // half-written argument list.
    std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                          << (dir_.path() / "opened").string() << ".tmp\"\nmv \""
                          << (dir_.path() / "opened").string() << ".tmp\" \""
                          << (dir_.path() / "opened").string() << "\"\n";
    chmod(opener.c_str(), 0755);
    old_path_ = getenv("PATH");
    // Putting the folder first makes a lookup of xdg-open by name find this script before any
    // installed opener.
    setenv("PATH", (dir_.path().string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", old_path_.c_str(), 1); }

  tavel::testing::TempDir dir_;
  std::string old_path_;
};

TEST_F(ShellTest, ArgumentsReachTheProgramUnchanged) {
  // If a shell read these names, ";" would start a second touch of "x" and "$(id)" would be
  // replaced. The checks below expect both files under their literal names and no "x".
  const std::string odd = (dir_.path() / "a b; touch x $(id) *").string();
  const std::string quoted = (dir_.path() / "'\"`").string();
  ASSERT_TRUE(StartProgram("touch", {odd, quoted}));
  for (int i = 0; i < 300 && !fs::exists(quoted); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(fs::exists(odd));
  EXPECT_TRUE(fs::exists(quoted));
  EXPECT_FALSE(fs::exists("x"));
}

TEST_F(ShellTest, FailuresCarryTheSystemsErrorText) {
  fs::path not_executable = dir_.path() / "notes.txt";
  std::ofstream(not_executable) << "text";
  struct Case {
    fs::path program;
    const char* text;
  };
  // A missing program, given either by path or by $PATH search, gives the "No such file" text. A
  // plain file without execute rights and a folder both give "Permission denied".
  const Case cases[] = {
      {dir_.path() / "missing-program", "No such file or directory"},
      {"tavel-no-such-program", "No such file or directory"},
      {not_executable, "Permission denied"},
      {dir_.path(), "Permission denied"},
  };
  for (const Case& c : cases) {
    auto status = StartProgram(c.program, {});
    ASSERT_FALSE(status) << c.program;
    EXPECT_NE(status.error().message.find(c.text), std::string::npos)
        << c.program << ": " << status.error().message;
  }
}

TEST_F(ShellTest, DesktopOpenerGetsAbsolutePathsAndAddressesAsOneArgument) {
  // OpenWithDesktop must pass the relative "-h" on as an absolute path below the current folder,
  // so the test first changes into dir_.
  fs::path document = dir_.path() / "-h";  // would read as an option if passed bare
  std::ofstream(document) << "x";
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  ASSERT_TRUE(OpenWithDesktop("-h"));
  EXPECT_EQ(WaitForFile(dir_.path() / "opened"), document.string() + "\n");
  fs::remove(dir_.path() / "opened");

  const std::string address = "https://example.org/a b?q=1&r=$(id);x";
  ASSERT_TRUE(OpenWithDesktop(address));
  EXPECT_EQ(WaitForFile(dir_.path() / "opened"), address + "\n");
  fs::remove(dir_.path() / "opened");

  // A missing file fails before any opener starts, and its message is the target followed by the
  // system's error text.
  auto missing = OpenWithDesktop("no such file.txt");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "no such file.txt: No such file or directory");
}

TEST(ShellAddressTest, AddressesAndPaths) {
  EXPECT_TRUE(IsAddress("mailto:someone@example.org"));
  EXPECT_TRUE(IsAddress("https://example.org"));
  EXPECT_TRUE(IsAddress("svn+ssh://host"));
  EXPECT_FALSE(IsAddress("C:\\x"));
  EXPECT_FALSE(IsAddress("/tmp/a:b"));
  EXPECT_FALSE(IsAddress("readme.txt"));
  EXPECT_FALSE(IsAddress("1x:y"));
}

}  // namespace
