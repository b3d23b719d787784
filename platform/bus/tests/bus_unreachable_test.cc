// Without a session bus every call fails cleanly instead of blocking or crashing. A
// binary of its own: the process's bus connection is opened once.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/bus/bus.h"

namespace {

using namespace tavel::platform;

TEST(BusUnreachableTest, EveryCallFailsWithoutABus) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tavel-bus", 1);
  auto window = WindowClass::Register("TMailer", [](uint32_t, uint64_t, int64_t) {
    return int64_t{1};
  });
  ASSERT_FALSE(window);
  EXPECT_TRUE(window.error().message.starts_with("Cannot reach the session message bus: "))
      << window.error().message;
  EXPECT_FALSE(FindWindow("TTavelSetup"));
  EXPECT_EQ(SendMessage("TTavelSetup", kCommandMessage, 49009, 49202), 0);
  EXPECT_FALSE(PostMessage("TTavelSetup", kCommandMessage, 49009, 49202));
}

}  // namespace
