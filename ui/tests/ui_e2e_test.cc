// The kit's test window as a real program on a desktop of its own, typed into through
// IBus and the suite's engine, with keys sent from outside as a user's keyboard would.
#include <gtest/gtest.h>

#include "engine/charset.h"
#include "ui/engine_binding.h"
#include "ui/testing/ibus_desktop.h"

namespace tavel::ui {
namespace {

TEST(WindowProgramEndToEnd, TamilTypedThroughTheEngineReachesAQtLineEdit) {
  auto desktop = testing::IBusDesktop::Start(TAVEL_IBUS_COMPONENT_DIR);
  ASSERT_TRUE(desktop) << desktop.error().message;
  // The engine's layout and encoding are set as the suite's programs set them.
  EngineLink engine;
  ASSERT_TRUE(BindEngine(engine, TAVRTL_LIBRARY));
  ASSERT_TRUE(engine.SetEncoding(engine::kUnicodeTamil));
  ASSERT_TRUE(engine.SetLayout(engine::kLayoutTavel));

  auto window = (*desktop)->StartProgram({TAVEL_UI_TEST_WINDOW, "--report"});
  ASSERT_TRUE(window) << window.error().message;
  std::vector<std::string> seen;
  ASSERT_TRUE((*desktop)->Xdotool({"search", "--sync", "--onlyvisible", "--name", "Tavel kit", "windowfocus", "--sync"}));
  ASSERT_TRUE(testing::IBusDesktop::WaitForLine(*window, "ready ", seen)) << ::testing::PrintToString(seen);

  // F12 switches Tamil mode on for this window; the space ends the word.
  ASSERT_TRUE((*desktop)->Xdotool({"key", "--delay", "30", "F12", "v", "a", "shift+n", "a", "k", "k", "a", "m", "space"}));
  EXPECT_TRUE(testing::IBusDesktop::WaitForLine(*window, "text வணக்கம் ", seen)) << ::testing::PrintToString(seen);

  // The same word on the Tamil99 keys.
  ASSERT_TRUE(engine.SetLayout(engine::kLayoutTamil99));
  ASSERT_TRUE((*desktop)->Xdotool({"key", "--delay", "30", "v", "p", "h", "h", "k", "f", "space"}));
  EXPECT_TRUE(testing::IBusDesktop::WaitForLine(*window, "text வணக்கம் வணக்கம் ", seen))
      << ::testing::PrintToString(seen);

  window->Signal(SIGTERM);
  window->Wait();
}

}  // namespace
}  // namespace tavel::ui
