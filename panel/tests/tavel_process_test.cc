// The program `tavel` as a user meets it: one copy per user, a second start that opens a
// companion or ends quietly, and the command service on the session bus.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/charset.h"
#include "platform/bus/bus.h"
#include "platform/testing/testing.h"
#include "ui/core/tamil_text.h"
#include "ui/testing/window_test.h"

namespace tavel::panel {
namespace {

namespace fs = std::filesystem;

bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 200; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class TavelProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TMPDIR", temp.path().c_str(), 1);
    // The program and a stand-in editor beside it, which leaves a mark when started.
    fs::copy_file(TAVEL_PROGRAM, bin.path() / "tavel");
    const fs::path editor = bin.Write("quoreleditor", "#!/bin/sh\ntouch \"$TMPDIR/editor-started\"\n");
    fs::permissions(editor, fs::perms::owner_all);
  }
  void TearDown() override { unsetenv("TMPDIR"); }

  int Run(std::vector<std::string> argv) {
    argv.insert(argv.begin(), (bin.path() / "tavel").string());
    auto child = tavel::testing::ChildProcess::Start(argv);
    return child ? child->Wait() : -1;
  }

  ui::testing::KitEnvironment kit;
  tavel::testing::TempDir bin, temp;
};

TEST_F(TavelProcessTest, SecondStartAndCommandsOnTheBus) {
  auto bus = tavel::testing::PrivateSessionBus::Start();
  ASSERT_TRUE(bus) << bus.error().message;
  auto first = tavel::testing::ChildProcess::Start({(bin.path() / "tavel").string()});
  ASSERT_TRUE(first);
  ASSERT_TRUE(WaitFor([] { return platform::FindWindow("TTavelSetup"); })) << "the command service came up";

  EXPECT_EQ(Run({"-m"}), 1);
  EXPECT_FALSE(fs::exists(temp / "editor-started")) << "-m leaves no trace";
  EXPECT_EQ(Run({}), 1);
  EXPECT_TRUE(WaitFor([&] { return fs::exists(temp / "editor-started"); })) << "a second start opens the editor";

  // The SMTP mailer's and the SMS console's request: the work file converted in place.
  temp.Write("mailer_s", *ui::Utf8ToTamil("தமிழ்", engine::kTavel));
  platform::SendMessage("TTavelSetup", platform::kCommandMessage, 49011, 49201);
  EXPECT_EQ(temp.Read("mailer_s"), "தமிழ்");

  first->Signal(SIGTERM);
  first->Wait();
}

}  // namespace
}  // namespace tavel::panel
