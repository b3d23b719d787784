// smsdesk as a real program on a desktop of its own (Xvfb, private bus, IBus with the
// engine): while its window is active the engine types in Tavel, and the encoding the
// engine had when the console started comes back as soon as another window is active.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/charset.h"
#include "platform/bus/bus.h"
#include "ui/engine_binding.h"
#include "ui/testing/ibus_desktop.h"

namespace tavel::sms {
namespace {

// Polls the engine's encoding until it is `expected` or the deadline passes.
bool EncodingBecomes(const ui::EngineLink& engine, int expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (engine.Encoding() == expected) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(SmsdeskEndToEnd, EngineTypesTavelOnlyWhileTheConsoleIsActive) {
  auto desktop = ui::testing::IBusDesktop::Start(TAVEL_IBUS_COMPONENT_DIR);
  ASSERT_TRUE(desktop) << desktop.error().message;
  // The console starts only beside a running control panel: a stand-in holds its class.
  auto panel = platform::WindowClass::Register("TTavelSetup", [](uint32_t, uint64_t, int64_t) { return int64_t{0}; });
  ASSERT_TRUE(panel) << panel.error().message;
  setenv("LD_LIBRARY_PATH", TAVRTL_DIR, 1);

  ui::EngineLink engine;
  ASSERT_TRUE(ui::BindEngine(engine, TAVRTL_LIBRARY));
  ASSERT_TRUE(engine.SetEncoding(engine::kUnicodeTamil));

  auto console = (*desktop)->StartProgram({SMSDESK_PROGRAM});
  ASSERT_TRUE(console) << console.error().message;
  ASSERT_TRUE((*desktop)->Xdotool(
      {"search", "--sync", "--onlyvisible", "--name", "Quorel Tamil SMS Console", "windowfocus", "--sync"}));
  EXPECT_TRUE(EncodingBecomes(engine, engine::kTavel));

  auto other = (*desktop)->StartProgram({TAVEL_UI_TEST_WINDOW});
  ASSERT_TRUE(other) << other.error().message;
  ASSERT_TRUE((*desktop)->Xdotool({"search", "--sync", "--onlyvisible", "--name", "Tavel kit", "windowfocus", "--sync"}));
  EXPECT_TRUE(EncodingBecomes(engine, engine::kUnicodeTamil));

  // Changed elsewhere meanwhile: leaving the console again still gives the start encoding.
  ASSERT_TRUE(engine.SetEncoding(engine::kTscii));
  ASSERT_TRUE((*desktop)->Xdotool(
      {"search", "--sync", "--onlyvisible", "--name", "Quorel Tamil SMS Console", "windowfocus", "--sync"}));
  EXPECT_TRUE(EncodingBecomes(engine, engine::kTavel));
  ASSERT_TRUE((*desktop)->Xdotool({"search", "--sync", "--onlyvisible", "--name", "Tavel kit", "windowfocus", "--sync"}));
  EXPECT_TRUE(EncodingBecomes(engine, engine::kUnicodeTamil));

  other->Signal(SIGTERM);
  other->Wait();
  console->Signal(SIGTERM);
  console->Wait();
}

}  // namespace
}  // namespace tavel::sms
