// libtavrtl as other programs use it: bound by name, from processes of their own, talking
// to windows of the suite over a private session bus.
#include <dlfcn.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/bus/bus.h"
#include "platform/shared_block/shared_block.h"
#include "platform/testing/testing.h"

namespace tavel {
namespace {

class ExportsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus_ = new Result<testing::PrivateSessionBus>(testing::PrivateSessionBus::Start());
    dir_ = new testing::TempDir();
    setenv("TAVEL_REGISTRY_DIR", dir_->path().c_str(), 1);
    // No IBus here: the library must say so rather than hang or crash.
    setenv("IBUS_ADDRESS", ("unix:path=" + (dir_->path() / "no-ibus").string()).c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete dir_;
    delete bus_;
  }
  void SetUp() override {
    ASSERT_TRUE(*bus_) << bus_->error().message;
    block_ = "tavel-exports-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    setenv("TAVEL_SHARED_BLOCK", block_.c_str(), 1);
  }
  void TearDown() override { platform::SharedBlock::Remove(block_); }

  static testing::ChildProcess Probe(std::vector<std::string> commands) {
    commands.insert(commands.begin(), {TAVRTL_PROBE, TAVRTL_LIBRARY});
    auto child = testing::ChildProcess::Start(commands);
    EXPECT_TRUE(child) << child.error().message;
    return std::move(child.value());
  }

  // Runs the probe to its end while this process keeps answering on the bus, or, with
  // answering false, without handling any message before the probe has exited.
  static std::vector<std::string> RunProbe(std::vector<std::string> commands,
                                           bool answering = true) {
    testing::ChildProcess child = Probe(std::move(commands));
    std::vector<std::string> lines;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      while (answering && g_main_context_iteration(nullptr, FALSE)) {
      }
      std::string line = child.ReadLine(20);
      if (line == "end") break;
      if (!line.empty()) lines.push_back(line);
    }
    child.Wait();
    return lines;
  }

  // Handles this process's messages until `done` holds (or a generous deadline passes).
  template <typename Condition>
  static void AnswerUntil(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    }
  }

  static inline Result<testing::PrivateSessionBus>* bus_ = nullptr;
  static inline testing::TempDir* dir_ = nullptr;
  std::string block_;
};

TEST_F(ExportsTest, EveryExportIsFoundByName) {
  void* lib = dlopen(TAVRTL_LIBRARY, RTLD_NOW);
  ASSERT_NE(lib, nullptr) << dlerror();
  for (const char* name :
       {"Kokkipporuththu", "InitTavelKeyboard", "Kokkikkazattu", "SetKbdType", "GetKbdType",
        "GetKbdTypeName", "SetCharSet", "GetCharSet", "GetCharSetName", "toggleKB", "isTamilMode",
        "SendToHost", "DisableTaskKeys", "AreTaskKeysDisabled", "DisableRightMouseButton",
        "TAVELMENUPROC"}) {
    EXPECT_NE(dlsym(lib, name), nullptr) << name;
  }
  // Nothing of the implementation leaks into other programs' symbol space.
  EXPECT_EQ(dlsym(lib, "_ZN5tavel3rtl7Runtime3GetEv"), nullptr);
  dlclose(lib);
}

TEST_F(ExportsTest, LayoutAndEncodingAreSharedBetweenProcesses) {
  EXPECT_EQ(RunProbe({"get"}), (std::vector<std::string>{"0 1 Tavel|Tavel"}));
  EXPECT_EQ(RunProbe({"set-layout", "3", "set-charset", "2"}),
            (std::vector<std::string>{"returned", "returned"}));
  EXPECT_EQ(RunProbe({"get"}), (std::vector<std::string>{"3 2 Mylai98|TSCII"}));
  // High bits are dropped; numbers outside the lists have an empty name.
  EXPECT_EQ(RunProbe({"set-layout", "65537", "set-charset", "99", "get"}),
            (std::vector<std::string>{"returned", "returned", "1 99 Tamil99|"}));
}

TEST_F(ExportsTest, SetterNotifiesTheEditorBeforeItReturns) {
  // The block exists before the editor listens, so the defaults its creator writes reach
  // nobody and the one message the editor gets is the setter's.
  RunProbe({"get"});
  std::optional<testing::ChildProcess> child;
  std::vector<std::pair<uint64_t, int64_t>> received;
  bool setterStillWaiting = false;
  auto editor = platform::WindowClass::Register(
      "TQeditForm", [&](uint32_t message, uint64_t w, int64_t l) -> int64_t {
        if (message != platform::kCommandMessage || !child) return 0;
        received.emplace_back(w, l);
        // The setter must not have returned yet: it waits for this answer. A setter that
        // did not wait would print its line while this looks.
        setterStillWaiting = child->ReadLine(300).empty();
        return 1;
      });
  ASSERT_TRUE(editor) << editor.error().message;

  child.emplace(Probe({"set-charset", "6"}));
  AnswerUntil([&] { return !received.empty(); });
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], (std::pair<uint64_t, int64_t>{9081, 2}));
  EXPECT_TRUE(setterStillWaiting);
  EXPECT_EQ(child->ReadLine(5000), "returned");
}

TEST_F(ExportsTest, SendToHostSendsPostsOrReportsTheMissingControlPanel) {
  // No control panel: 0.
  EXPECT_EQ(RunProbe({"send", "CMD", "273", "49002", "9"}), (std::vector<std::string>{"0"}));

  std::vector<std::pair<uint64_t, int64_t>> received;
  auto panel = platform::WindowClass::Register(
      "TTavelSetup", [&](uint32_t message, uint64_t w, int64_t l) -> int64_t {
        if (message == platform::kCommandMessage) received.emplace_back(w, l);
        return 42;
      });
  ASSERT_TRUE(panel) << panel.error().message;
  EXPECT_EQ(RunProbe({"send", "CMD", "273", "49002", "9"}), (std::vector<std::string>{"42"}));
  // A post is handled after its sender has gone, as with programs that post and exit at
  // once: the panel looks at it only once the probe has exited.
  EXPECT_EQ(RunProbe({"send", "SENDIT", "273", "49300", "7"}, /*answering=*/false),
            (std::vector<std::string>{"1"}));
  AnswerUntil([&] { return received.size() >= 2; });
  EXPECT_EQ(received, (std::vector<std::pair<uint64_t, int64_t>>{{49002, 9}, {49300, 7}}));
}

TEST_F(ExportsTest, StartingChecksTheIdentifierAndNeedsIBus) {
  // A wrong identifier fails silently; without IBus the start fails with a message.
  EXPECT_EQ(RunProbe({"start", "Xovrel", "start", "Xovrelkint", "stop"}),
            (std::vector<std::string>{"0", "0", "1"}));
  // Without the input method the Tamil mode is the program's own.
  EXPECT_EQ(RunProbe({"mode", "toggle", "mode", "toggle"}),
            (std::vector<std::string>{"0", "1", "1", "0"}));
}

}  // namespace
}  // namespace tavel
