/*
 * Exercises Registry against real files in a fresh temporary folder that the fixture points the
 * relocation variable at, so both roots resolve there and each test starts empty. The tests cover
 * how RootFile reads the environment, and writing, reading and deleting through Changes and the
 * one-change helpers. They also cover refusal of invalid batches with the file left byte for byte,
 * and stale snapshots held by two handles. Partial reading and backup of damaged files, and two
 * separate writer processes saving at once, are covered too.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry/reg_file.h"
#include "platform/registry/registry.h"
#include "tavel/files.h"

// Handed to posix_spawn, so the writer processes inherit this environment, the relocation variable
// included.
extern char** environ;

namespace tavel::registry {

// Declared here so failing Value comparisons print readably when both test files link into one
// program.
void PrintTo(const Value& v, std::ostream* os);  // in reg_file_test.cc

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kIni = "\\software\\quorel systems\\quorel9\\ini";

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tavel-registry-XXXXXX").string();
    // mkdtemp replaces XXXXXX in place and creates the folder, so pattern then holds its name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Overwrites any inherited value, so tests only touch files in the temporary folder.
    setenv(kRegistryDirVariable, dir_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv(kRegistryDirVariable);
    std::error_code ec;
    // The error_code overload keeps a cleanup failure from throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }
  void WriteRaw(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  std::string ReadRaw(const fs::path& file) {
    auto text = ReadWholeFile(file);
    return text ? text.value() : "<unreadable>";
  }

  fs::path dir_;
};

TEST_F(RegistryTest, RootFilesFollowTheEnvironment) {
  EXPECT_EQ(RootFile(Root::CurrentUser).value(), dir_ / "user.reg");
  EXPECT_EQ(RootFile(Root::LocalMachine).value(), dir_ / "system.reg");
  // With the variable gone, RootFile falls back to HOME and XDG_CONFIG_HOME. HOME is saved to be
  // restored at the end.
  unsetenv(kRegistryDirVariable);
  const char* old_home = std::getenv("HOME");
  const std::string saved_home = old_home ? old_home : "";
  setenv("HOME", "/home/kavi", 1);
  const struct {
    const char* xdg;  // nullptr: unset
    const char* expected;
  } cases[] = {
      {"/cfg", "/cfg/quorel/user.reg"},
      {nullptr, "/home/kavi/.config/quorel/user.reg"},
      {"", "/home/kavi/.config/quorel/user.reg"},
      {"relative/cfg", "/home/kavi/.config/quorel/user.reg"},
  };
  for (const auto& c : cases) {
    if (c.xdg) setenv("XDG_CONFIG_HOME", c.xdg, 1); else unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(RootFile(Root::CurrentUser).value(), fs::path(c.expected)) << (c.xdg ? c.xdg : "-");
  }
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(RootFile(Root::LocalMachine).value(), fs::path("/etc/xdg/quorel/system.reg"));
  // The machine root is the administrator's: the suite only reads it.
  Registry machine = Registry::Open(Root::LocalMachine);
  EXPECT_FALSE(machine.writable());
  // Refused by the access check before any folder is made, so the system path is never written.
  auto refused = machine.WriteInteger(kIni, "CharSet", 1);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("read only"), std::string::npos);
  if (old_home) setenv("HOME", saved_home.c_str(), 1); else unsetenv("HOME");
}

TEST_F(RegistryTest, WritesReadsEnumeratesAndDeletes) {
  Registry reg = Registry::Open(Root::CurrentUser);
  EXPECT_TRUE(reg.problems().empty());
  EXPECT_FALSE(reg.KeyExists(kIni));
  // Opening a missing file gives an empty root and creates no file.
  EXPECT_FALSE(fs::exists(dir_ / "user.reg"));  // opening alone writes nothing

  Changes changes;
  // Four operations under one lock. The writes create the ini key, and CreateKey adds its empty
  // sibling.
  changes.WriteString(kIni, "NameEnglish", "Kavitha")
      .WriteInteger(kIni, "ComType", -1)
      .WriteBool(kIni, "rlf", true)
      .CreateKey("\\software\\quorel systems\\quorel9\\kbd");
  ASSERT_TRUE(reg.Apply(changes));

  Registry again = Registry::Open(Root::CurrentUser);
  EXPECT_TRUE(again.KeyExists("SOFTWARE\\Quorel Systems\\Quorel9\\KBD"));
  EXPECT_EQ(again.ReadString(kIni, "nameenglish").value(), "Kavitha");
  // -1 went through the unsigned store and comes back as -1.
  EXPECT_EQ(again.ReadInteger(kIni, "ComType").value(), -1);
  EXPECT_TRUE(again.ReadBool(kIni, "rlf").value());
  // Sub-keys come in creation order, with the spelling they were written with.
  EXPECT_EQ(again.KeyNames("\\software\\quorel systems\\quorel9"),
            (std::vector<std::string>{"ini", "kbd"}));
  EXPECT_EQ(again.ValueNames(kIni), (std::vector<std::string>{"NameEnglish", "ComType", "rlf"}));
  EXPECT_TRUE(again.KeyNames("\\nowhere").empty());

  // Reading the wrong type, a missing value or a missing key is an error, not a default.
  const struct {
    // Each Result is produced when the array is built, before the loop checks it.
    Result<int32_t> result;
    const char* message;
  } errors[] = {
      {again.ReadInteger(kIni, "NameEnglish"), "is not an integer"},
      {again.ReadInteger(kIni, "CharSet"), "\"CharSet\" of \\software\\quorel systems\\quorel9\\ini does not exist"},
      {again.ReadInteger("\\software\\nothing", "CharSet"), "Key \\software\\nothing does not exist"},
  };
  for (const auto& e : errors) {
    ASSERT_FALSE(e.result);
    EXPECT_NE(e.result.error().message.find(e.message), std::string::npos) << e.result.error().message;
  }
  ASSERT_FALSE(again.ReadString(kIni, "ComType"));
  EXPECT_NE(again.ReadString(kIni, "ComType").error().message.find("is not a string"),
            std::string::npos);

  ASSERT_TRUE(again.DeleteValue(kIni, "COMTYPE"));
  // Deleting a value that was never there still succeeds.
  ASSERT_TRUE(again.DeleteValue(kIni, "never there"));
  EXPECT_FALSE(again.ValueExists(kIni, "ComType"));
  // Removes the whole subtree below the key but leaves its parent.
  ASSERT_TRUE(again.DeleteKey("\\software\\quorel systems"));
  EXPECT_FALSE(Registry::Open(Root::CurrentUser).KeyExists("\\software\\quorel systems"));
  EXPECT_TRUE(Registry::Open(Root::CurrentUser).KeyExists("\\software"));
}

TEST_F(RegistryTest, BadChangesWriteNothing) {
  Registry reg = Registry::Open(Root::CurrentUser);
  ASSERT_TRUE(reg.WriteString(kIni, "keep", "1"));
  const std::string before = ReadRaw(dir_ / "user.reg");
  const char* const bad_names[] = {"line\nbreak", "tab\there"};
  for (const char* name : bad_names) {
    // The valid first write must not reach the file either, because the bad second name fails the
    // whole batch before anything is locked or written.
    EXPECT_FALSE(reg.Apply(Changes().WriteString(kIni, "fine", "x").WriteString(kIni, name, "x")));
    EXPECT_FALSE(reg.CreateKey(std::string("\\software\\") + name));
  }
  // A lone backslash names the root, which cannot be deleted.
  EXPECT_FALSE(reg.DeleteKey("\\"));
  EXPECT_FALSE(reg.CreateKey("\\software\\" + std::string(256, 'k')));
  EXPECT_EQ(ReadRaw(dir_ / "user.reg"), before);

  // A folder that cannot be made: an error, and the snapshot keeps what it had.
  WriteRaw(dir_ / "file", "x");
  // This path's parent is a regular file, so making the folder fails and the write reports an
  // error.
  Registry blocked =
      Registry::OpenFile(dir_ / "file" / "user.reg", Root::CurrentUser, Registry::Access::ReadWrite);
  EXPECT_FALSE(blocked.WriteString(kIni, "a", "b"));
}

// Two programs holding snapshots from before either saved: both values survive.
TEST_F(RegistryTest, SavesFromStaleSnapshotsKeepOthersValues) {
  Registry first = Registry::Open(Root::CurrentUser);
  Registry second = Registry::Open(Root::CurrentUser);
  ASSERT_TRUE(first.WriteString(kIni, "NameEnglish", "Kavi"));
  ASSERT_TRUE(second.WriteInteger(kIni, "KbdType", 3));
  // A change brings the snapshot up to date with the file.
  EXPECT_EQ(second.ReadString(kIni, "NameEnglish").value(), "Kavi");
  // The first handle still holds the snapshot from its own change, which came before the second's
  // write.
  EXPECT_FALSE(first.ValueExists(kIni, "KbdType"));
  first.Reload();
  EXPECT_EQ(first.ReadInteger(kIni, "KbdType").value(), 3);
}

TEST_F(RegistryTest, DamagedFileIsReadInPartAndKeptBesideOnSave) {
  const fs::path file = dir_ / "user.reg";
  const std::string damaged =
      "REGEDIT4\r\n\r\n"
      "[HKEY_CURRENT_USER\\software\\quorel systems\\quorel9\\ini]\r\n"
      "\"NameEnglish\"=\"Kavi\"\r\n"
      "\"City\"=\"Chen";  // cut short while being copied
  WriteRaw(file, damaged);

  Registry reg = Registry::Open(Root::CurrentUser);
  ASSERT_EQ(reg.problems().size(), 1u);
  EXPECT_NE(reg.problems()[0].find(file.string() + " line 5:"), std::string::npos)
      << reg.problems()[0];
  EXPECT_EQ(reg.ReadString(kIni, "NameEnglish").value(), "Kavi");
  EXPECT_FALSE(reg.ValueExists(kIni, "City"));

  ASSERT_TRUE(reg.WriteString(kIni, "Country", "India"));
  // The first change after damage keeps the original bytes under the first free backup name.
  EXPECT_EQ(reg.last_backup(), dir_ / "user.reg.bad");
  EXPECT_EQ(ReadRaw(dir_ / "user.reg.bad"), damaged);
  EXPECT_TRUE(reg.problems().empty());

  Registry after = Registry::Open(Root::CurrentUser);
  EXPECT_TRUE(after.problems().empty());
  EXPECT_EQ(after.ReadString(kIni, "NameEnglish").value(), "Kavi");
  EXPECT_EQ(after.ReadString(kIni, "Country").value(), "India");

  // The file is sound now: later saves keep no more copies.
  ASSERT_TRUE(after.WriteString(kIni, "City", "Chennai"));
  // Apply resets last_backup each time, so a sound file leaves it empty.
  EXPECT_TRUE(after.last_backup().empty());

  // Damaged again in another way: a second copy, the first one untouched.
  WriteRaw(file, "REGEDIT4\r\nnonsense\r\n");
  ASSERT_TRUE(after.WriteString(kIni, "City", "Madurai"));
  // .bad already holds different bytes, so the next name is used and .bad stays as it was.
  EXPECT_EQ(after.last_backup(), dir_ / "user.reg.bad.2");
  EXPECT_EQ(ReadRaw(dir_ / "user.reg.bad"), damaged);
}

int RunWriter(const fs::path& file, const char* name, const char* count, pid_t* pid) {
  const std::string file_arg = file.string();
  // argv[0] repeats the program path. posix_spawn takes non-const char pointers, hence the casts,
  // and the array must end with nullptr.
  char* argv[] = {const_cast<char*>(REGISTRY_TEST_WRITER), const_cast<char*>(file_arg.c_str()),
                  const_cast<char*>(name), const_cast<char*>(count), nullptr};
  // Returns 0 on success or an error number, which the caller asserts is 0.
  return posix_spawn(pid, REGISTRY_TEST_WRITER, nullptr, nullptr, argv, environ);
}

// Two programs saving into the same key 500 times each at once: the file stays whole and
// each program's last values are there.
TEST_F(RegistryTest, TwoProcessesSavingAtOnceKeepTheirLastValues) {
  const fs::path file = dir_ / "user.reg";
  pid_t a = 0, b = 0;
  ASSERT_EQ(RunWriter(file, "ProgramA", "500", &a), 0);
  ASSERT_EQ(RunWriter(file, "ProgramB", "500", &b), 0);
  for (pid_t pid : {a, b}) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer failed";
  }
  const ParsedFile parsed = ParseRegFile(ReadRaw(file), "HKEY_CURRENT_USER");
  EXPECT_TRUE(parsed.problems.empty());
  const Key* ini = parsed.root.Find(kIni);
  ASSERT_NE(ini, nullptr);
  for (const char* name : {"ProgramA", "ProgramB"}) {
    ASSERT_NE(ini->FindValue(name), nullptr) << name;
    // Each writer's final save must survive the other's. The test expects the last saves to hold
    // 499 as text and, under the name with #, as an integer.
    EXPECT_EQ(*ini->FindValue(name), Value::String("499")) << name;
    EXPECT_EQ(*ini->FindValue(std::string(name) + "#"), Value::Integer(499)) << name;
  }
  // Four values: each writer's pair and nothing else.
  EXPECT_EQ(ini->values().size(), 4u);
  // No temporary files left behind.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    // The lock file is expected to remain. Any other entry would be a temporary file left by an
    // atomic write.
    EXPECT_TRUE(entry.path().filename() == "user.reg" || entry.path().filename() == "user.reg.lock")
        << entry.path();
  }
}

}  // namespace
}  // namespace tavel::registry
