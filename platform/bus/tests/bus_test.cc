#include "platform/bus/bus.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/bus/tests/peer_protocol.h"
#include "platform/testing/testing.h"

namespace {

using namespace tavel::platform;
using tavel::testing::ChildProcess;

class BusTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One private bus for the whole process: the connection to it is opened once.
    static auto bus = tavel::testing::PrivateSessionBus::Start();
    ASSERT_TRUE(bus) << bus.error().message;
  }

  // Starts the peer program owning `class_name`; its first line is "ready" and the numbers
  // it computed for the three registered messages.
  static ChildProcess StartPeer(const std::string& class_name, std::string* ready = nullptr) {
    auto peer = ChildProcess::Start({BUS_TEST_PEER, class_name});
    EXPECT_TRUE(peer) << peer.error().message;
    std::string line = peer->ReadLine();
    EXPECT_TRUE(line.starts_with("ready ")) << line;
    if (ready != nullptr) *ready = line;
    return std::move(*peer);
  }

  static bool WaitUntilGone(std::string_view class_name) {
    for (int i = 0; i < 200 && FindWindow(class_name); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !FindWindow(class_name);
  }
};

TEST_F(BusTest, FindsOnlyRegisteredClasses) {
  ChildProcess peer = StartPeer("TMailer");
  EXPECT_TRUE(FindWindow("TMailer"));
  EXPECT_FALSE(FindWindow("TQeditForm"));
  EXPECT_FALSE(FindWindow("tmailer"));  // class names are compared exactly
  EXPECT_EQ(SendMessage("TQeditForm", kCommandMessage, 9081, 2), 0);
  EXPECT_FALSE(PostMessage("TQeditForm", kCommandMessage, 9081, 2));
  EXPECT_FALSE(FindWindow(""));
}

TEST_F(BusTest, SendReturnsTheAnswerAndPassesParametersUnchanged) {
  ChildProcess peer = StartPeer("TTavelSetup");
  struct Case {
    uint32_t message;
    uint64_t wparam;
    int64_t lparam;
  };
  const Case cases[] = {
      {kCommandMessage, 9081, 2},
      {kCommandMessage, 49009, 49202},
      {kCommandMessage, 0xFFFFFFFFFFFFFFFFull, -1},
      {RegisterWindowMessage("MsgTavelSetup"), 0, INT64_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SendMessage("TTavelSetup", c.message, c.wparam, c.lparam),
              PeerAnswer(c.wparam, c.lparam));
    std::ostringstream expected;
    expected << "got " << c.message << ' ' << c.wparam << ' ' << c.lparam;
    EXPECT_EQ(peer.ReadLine(), expected.str());
  }
}

TEST_F(BusTest, PostedMessagesArriveInOrderBeforeALaterSend) {
  ChildProcess peer = StartPeer("TMailer");
  EXPECT_TRUE(PostMessage("TMailer", kCommandMessage, 9019, 0));
  EXPECT_TRUE(PostMessage("TMailer", kCommandMessage, 10007, 5));
  EXPECT_EQ(SendMessage("TMailer", kPeerWhoAreYou, 0, 0), peer.pid());
  EXPECT_EQ(peer.ReadLine(), "got 273 9019 0");
  EXPECT_EQ(peer.ReadLine(), "got 273 10007 5");
  EXPECT_EQ(peer.ReadLine(), "got 32770 0 0");
}

TEST_F(BusTest, AReceiverThatDoesNotAnswerInTimeGivesZero) {
  ChildProcess peer = StartPeer("TQeditForm");
  EXPECT_EQ(SendMessage("TQeditForm", kPeerSleep, 0, 400, /*timeout_ms=*/50), 0);
  // The late answer is dropped; the receiver keeps working.
  EXPECT_EQ(SendMessage("TQeditForm", kCommandMessage, 7, 1), PeerAnswer(7, 1));
}

TEST_F(BusTest, RegisteredMessageNumbersAgreeBetweenProcesses) {
  std::string ready;
  ChildProcess peer = StartPeer("TITForm", &ready);
  std::ostringstream ours;
  ours << "ready " << RegisterWindowMessage("MsgTavelSetup") << ' '
       << RegisterWindowMessage("IconNotify") << ' '
       << RegisterWindowMessage("tvReplaceLookupWordMsg");
  EXPECT_EQ(ready, ours.str());

  const uint32_t setup = RegisterWindowMessage("MsgTavelSetup");
  EXPECT_GE(setup, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage("msgtavelsetup"), setup);
  EXPECT_NE(RegisterWindowMessage("IconNotify"), setup);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST_F(BusTest, AClassDisappearsWithItsKilledOwnerAndPassesToTheNextOwner) {
  ChildProcess first = StartPeer("TMailer");
  ChildProcess second = StartPeer("TMailer");
  EXPECT_EQ(SendMessage("TMailer", kPeerWhoAreYou, 0, 0), first.pid());
  first.Signal(SIGKILL);
  first.Wait();
  int64_t answer = 0;
  for (int i = 0; i < 200 && answer != second.pid(); ++i) {
    answer = SendMessage("TMailer", kPeerWhoAreYou, 0, 0);
    if (answer != second.pid()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(answer, second.pid());
  second.Signal(SIGKILL);
  second.Wait();
  EXPECT_TRUE(WaitUntilGone("TMailer"));
}

TEST_F(BusTest, ClassesOfThisProcessAreCalledDirectlyAndPostedThroughTheMainLoop) {
  std::vector<uint64_t> seen;
  auto window = WindowClass::Register("TTavelSetup", [&](uint32_t, uint64_t w, int64_t l) {
    seen.push_back(w);
    return static_cast<int64_t>(w) + l;
  });
  ASSERT_TRUE(window) << window.error().message;
  EXPECT_TRUE(FindWindow("TTavelSetup"));
  EXPECT_EQ(SendMessage("TTavelSetup", kCommandMessage, 40, 2), 42);

  EXPECT_TRUE(PostMessage("TTavelSetup", kCommandMessage, 9019, 0));
  EXPECT_EQ(seen.size(), 1u);  // not yet: posting never runs the handler at once
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(seen, (std::vector<uint64_t>{40, 9019}));

  auto again = WindowClass::Register("TTavelSetup", [](uint32_t, uint64_t, int64_t) {
    return int64_t{0};
  });
  EXPECT_FALSE(again);
  EXPECT_FALSE(WindowClass::Register("", [](uint32_t, uint64_t, int64_t) { return int64_t{0}; }));

  window->reset();
  EXPECT_TRUE(WaitUntilGone("TTavelSetup"));
}

TEST_F(BusTest, OddClassNamesReachTheirOwnersOnly) {
  // Characters a bus name cannot carry are escaped so that no two classes collide.
  ChildProcess dialog = StartPeer("#32770");
  ChildProcess underscore = StartPeer("_23_32770");
  EXPECT_EQ(SendMessage("#32770", kPeerWhoAreYou, 0, 0), dialog.pid());
  EXPECT_EQ(SendMessage("_23_32770", kPeerWhoAreYou, 0, 0), underscore.pid());
}

}  // namespace
