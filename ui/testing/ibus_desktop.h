// A desktop of its own for end-to-end tests of window programs: an Xvfb server, a
// private session bus and a headless ibus-daemon whose input method is the suite's
// engine, all in a temporary home. Window programs started from the test type through
// the engine (QT_IM_MODULE=ibus); keys are sent with xdotool. Everything waits for
// conditions with deadlines, never for fixed times.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/testing.h"
#include "tavel/result.h"
#include "ui/testing/window_test.h"

namespace tavel::ui::testing {

class IBusDesktop {
 public:
  // `componentDir` holds the engine's IBus component file (the build tree's).
  static Result<std::unique_ptr<IBusDesktop>> Start(const std::filesystem::path& componentDir);
  ~IBusDesktop();

  // Runs xdotool with these arguments on the desktop's display; fails with its output.
  Status Xdotool(std::vector<std::string> arguments);

  // Starts a window program on the desktop, typing through IBus.
  Result<tavel::testing::ChildProcess> StartProgram(const std::vector<std::string>& argv);

  // Reads the program's output lines until one equals `line`; false at the deadline.
  // The lines read on the way are kept in `seen`.
  static bool WaitForLine(tavel::testing::ChildProcess& program, const std::string& line,
                          std::vector<std::string>& seen,
                          std::chrono::milliseconds timeout = std::chrono::seconds(20));

 private:
  IBusDesktop() = default;
  KitEnvironment home_;
  std::optional<tavel::testing::PrivateSessionBus> bus_;
  std::optional<tavel::testing::PrivateXServer> x_;
  std::optional<tavel::testing::ChildProcess> daemon_;
};

}  // namespace tavel::ui::testing
