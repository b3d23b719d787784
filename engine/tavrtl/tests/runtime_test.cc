// The runtime reaches the input-method framework only through the control a program
// installs: starting switches to the Tavel engine once, stopping gives the previous one back,
// and every failure reaches the user as a message.
#include "engine/tavrtl/runtime.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/tavrtl/ime_control.h"
#include "platform/testing/testing.h"

namespace tavel::rtl {
namespace {

class FakeControl final : public ImeControl {
 public:
  Result<std::string> ActivateTavelEngine() override {
    calls.push_back("activate");
    if (!activateError.empty()) return Error{activateError};
    return std::string("xkb:us::eng");
  }
  Status RestoreEngine(const std::string& previous) override {
    calls.push_back("restore " + previous);
    if (!restoreError.empty()) return Error{restoreError};
    return Ok();
  }
  void ShowMessage(std::string_view title, std::string_view text) override {
    messages.push_back(std::string(title) + ": " + std::string(text));
  }
  std::string activateError;
  std::string restoreError;
  std::vector<std::string> calls;
  std::vector<std::string> messages;
};

TEST(RuntimeTest, StartAndStopGoThroughTheInstalledControl) {
  auto bus = testing::PrivateSessionBus::Start();
  ASSERT_TRUE(bus) << bus.error().message;
  const std::string block = "tavel-runtime-test-" + std::to_string(getpid());
  setenv("TAVEL_SHARED_BLOCK", block.c_str(), 1);
  Runtime& runtime = Runtime::Get();

  // Without a framework nothing can be started.
  InstallImeControl(nullptr);
  EXPECT_FALSE(runtime.Start(5, "Xovrelkint"));

  FakeControl control;
  InstallImeControl(&control);
  control.activateError = "IBus is not running";
  EXPECT_FALSE(runtime.Start(5, "Xovrelkint"));
  EXPECT_EQ(control.messages, (std::vector<std::string>{"Tavel2000-SE: IBus is not running"}));

  control.activateError.clear();
  EXPECT_FALSE(runtime.Start(5, "Xovrel"));  // a wrong identifier does not reach the framework
  EXPECT_TRUE(runtime.Start(5, "Xovrelkint"));
  EXPECT_TRUE(runtime.Start(6, "Xovrelkint"));  // already started: no second switch
  EXPECT_TRUE(runtime.Stop());
  EXPECT_TRUE(runtime.Stop());  // stopped already: nothing to give back
  EXPECT_EQ(control.calls,
            (std::vector<std::string>{"activate", "activate", "restore xkb:us::eng"}));

  control.restoreError = "IBus could not switch back";
  control.messages.clear();
  EXPECT_TRUE(runtime.Start(5, "Xovrelkint"));
  EXPECT_TRUE(runtime.Stop());
  EXPECT_EQ(control.messages, (std::vector<std::string>{"Tavel2000-SE: IBus could not switch back"}));

  InstallImeControl(nullptr);
  platform::SharedBlock::Remove(block);
}

}  // namespace
}  // namespace tavel::rtl
