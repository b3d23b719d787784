/*
 * Checks the per-user lock across processes. StartHolder runs the holder program with a lock name
 * and reads its first output line, which is "held" or "refused". SetUp points XDG_RUNTIME_DIR at a
 * fresh folder, so each test's lock files are its own. Each ChildProcess kills and reaps its
 * holder when it goes out of scope, which frees that holder's lock at the end of every test.
 */
#include "platform/single_instance/single_instance.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/testing/testing.h"

namespace {

using tavel::platform::SingleInstance;
using tavel::testing::ChildProcess;

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1); }

  static ChildProcess StartHolder(const char* name, std::string* said) {
    auto holder = ChildProcess::Start({LOCK_HOLDER, name});
    EXPECT_TRUE(holder) << holder.error().message;
    *said = holder->ReadLine();
    return std::move(*holder);
  }

  tavel::testing::TempDir runtime_;
};

TEST_F(SingleInstanceTest, ASecondProcessIsRefusedUntilTheFirstIsKilled) {
  std::string said;
  ChildProcess first = StartHolder("Tavel20Mutex", &said);
  ASSERT_EQ(said, "held");
  EXPECT_TRUE(std::filesystem::exists(runtime_.path() / "Tavel20Mutex.lock"));

  ChildProcess second = StartHolder("Tavel20Mutex", &said);
  EXPECT_EQ(said, "refused");
  // A refused holder exits at once with code 1 instead of waiting.
  EXPECT_EQ(second.Wait(), 1);
  // This process is refused as well, because flock locks held by another process block it.
  auto here = SingleInstance::Acquire("Tavel20Mutex");
  ASSERT_TRUE(here);
  EXPECT_FALSE(here->held());

  // A crash frees the lock without any clean-up by the dead process.
  first.Signal(SIGKILL);
  // Wait reports a death by signal as 128 plus the signal number, which is 137 for SIGKILL.
  EXPECT_EQ(first.Wait(), 128 + SIGKILL);
  auto after = SingleInstance::Acquire("Tavel20Mutex");
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->held());
}

TEST_F(SingleInstanceTest, OtherNamesAreIndependentAndReleaseFreesTheLock) {
  auto mine = SingleInstance::Acquire("Tavel20Mutex");
  ASSERT_TRUE(mine);
  ASSERT_TRUE(mine->held());
  std::string said;
  ChildProcess other = StartHolder("AnotherMutex", &said);
  EXPECT_EQ(said, "held");

  ChildProcess refused = StartHolder("Tavel20Mutex", &said);
  EXPECT_EQ(said, "refused");
  mine->Release();
  ChildProcess taken = StartHolder("Tavel20Mutex", &said);
  EXPECT_EQ(said, "held");
}

TEST_F(SingleInstanceTest, ProgramsStartedByTheHolderDoNotInheritTheLock) {
  auto mine = SingleInstance::Acquire("Tavel20Mutex");
  ASSERT_TRUE(mine && mine->held());
  // A long-lived program started by the holder (sleep here) outlives it.
  auto companion = ChildProcess::Start({"sleep", "30"});
  ASSERT_TRUE(companion);
  mine->Release();
  std::string said;
  ChildProcess next = StartHolder("Tavel20Mutex", &said);
  EXPECT_EQ(said, "held");
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheLockGoesToTheTempFolderPerUser) {
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", runtime_.path().c_str(), 1);
  // Without XDG_RUNTIME_DIR, the user id goes into the file name inside TMPDIR.
  EXPECT_EQ(SingleInstance::LockFile("Tavel20Mutex"),
            runtime_.path() / ("Tavel20Mutex-" + std::to_string(getuid()) + ".lock"));
  auto lock = SingleInstance::Acquire("Tavel20Mutex");
  ASSERT_TRUE(lock);
  EXPECT_TRUE(lock->held());
  unsetenv("TMPDIR");

  // A name containing "/" is refused before any file is made, so the lock cannot leave its folder.
  // An empty name is refused too.
  EXPECT_FALSE(SingleInstance::Acquire("../escape"));
  EXPECT_FALSE(SingleInstance::Acquire(""));
}

}  // namespace
