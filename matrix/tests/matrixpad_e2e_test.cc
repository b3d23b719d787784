// matrixpad as a real program on a desktop of its own: a TSCII letter typed through IBus
// and the engine into the letter grid, reached with the keyboard alone, and saved.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "engine/charset.h"
#include "matrix/mtx.h"
#include "ui/engine_binding.h"
#include "ui/testing/ibus_desktop.h"

namespace tavel::matrixpad {
namespace {

namespace fs = std::filesystem;

TEST(MatrixpadEndToEnd, TamilTypedIntoTheGridIsSavedAsTheEncodingsBytes) {
  const fs::path folder = fs::temp_directory_path() / ("matrixpad-e2e-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path file = folder / "tscii.mtx";
  fs::copy_file(fs::path(std::getenv("TAVEL_HOME")) / "tscii17_tamil.mtx", file);
  MTX shipped;
  ASSERT_TRUE(shipped.Read(file).ok());

  auto desktop = ui::testing::IBusDesktop::Start(TAVEL_IBUS_COMPONENT_DIR);
  ASSERT_TRUE(desktop) << desktop.error().message;
  ui::EngineLink engine;
  ASSERT_TRUE(ui::BindEngine(engine, TAVRTL_LIBRARY));
  ASSERT_TRUE(engine.SetEncoding(engine::kTscii));
  ASSERT_TRUE(engine.SetLayout(engine::kLayoutTavel));

  auto window = (*desktop)->StartProgram({MATRIXPAD_PROGRAM, file.string()});
  ASSERT_TRUE(window) << window.error().message;
  ASSERT_TRUE((*desktop)->Xdotool(
      {"search", "--sync", "--onlyvisible", "--name", "Quorel Tamil Matrix Editor", "windowfocus", "--sync"}));
  // Page Matrix, into the grid, edit the first cell (uyir a), Tamil mode on, "ka".
  ASSERT_TRUE((*desktop)->Xdotool({"key", "--delay", "80", "alt+m", "Tab", "F2", "ctrl+a", "F12", "k", "a", "F12",
                                   "Return", "ctrl+s"}));

  MTX saved;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (saved.Read(file).ok() && saved.matrix[0][0] != shipped.matrix[0][0]) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(saved.matrix[0][0], shipped.matrix[1][0]);  // the bytes of ka
  EXPECT_EQ(saved.matrix[1], shipped.matrix[1]);

  // Saved: Exit closes without a question.
  ASSERT_TRUE((*desktop)->Xdotool({"key", "ctrl+q"}));
  EXPECT_EQ(window->Wait(), 0);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tavel::matrixpad
