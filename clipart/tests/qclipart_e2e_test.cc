// qclipart on an X server of its own: a picture chosen and copied with the keyboard is
// pasted by a GTK program as a metafile, as SVG and as a picture.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "clipart/core/catalogue.h"
#include "platform/testing/testing.h"
#include "tavel/files.h"
#include "ui/testing/window_test.h"

namespace tavel::clipart {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tavel::testing::ChildProcess;

// The program's output lines until it ends, and its exit code.
int RunProgram(const std::vector<std::string>& argv, std::vector<std::string>& lines) {
  Result<ChildProcess> child = ChildProcess::Start(argv);
  if (!child) return -1;
  for (std::string line = child->ReadLine(30000); !line.empty(); line = child->ReadLine(30000)) {
    lines.push_back(line);
  }
  return child->Wait();
}

TEST(QclipartE2eTest, ACopiedPictureIsPastedByAGtkProgram) {
  ui::testing::KitEnvironment home;
  Result<tavel::testing::PrivateSessionBus> bus = tavel::testing::PrivateSessionBus::Start();
  ASSERT_TRUE(bus) << bus.error().message;
  Result<tavel::testing::PrivateXServer> x = tavel::testing::PrivateXServer::Start();
  ASSERT_TRUE(x) << x.error().message;
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("QT_ACCESSIBILITY", "0", 1);
  setenv("NO_AT_BRIDGE", "1", 1);

  Result<ChildProcess> program = ChildProcess::Start({QCLIPART_PROGRAM});
  ASSERT_TRUE(program) << program.error().message;
  std::vector<std::string> ignored;
  ASSERT_EQ(RunProgram({"timeout", "30", "xdotool", "search", "--sync", "--onlyvisible", "--name", "Quorel Clip Art",
                 "windowfocus", "--sync"},
                ignored),
            0);
  // The last line's picture, copied with Enter.
  ASSERT_EQ(RunProgram({"xdotool", "key", "--delay", "100", "End", "Return"}, ignored), 0);

  tavel::testing::TempDir out;
  std::vector<std::string> pasted;
  int probe = 1;
  for (const auto deadline = Clock::now() + std::chrono::seconds(20); probe == 1 && Clock::now() < deadline;) {
    pasted.clear();
    probe = RunProgram({GTK_PASTE_PROBE, out.path().string()}, pasted);
    if (probe == 1) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::string seen;
  for (const std::string& line : pasted) seen += line + "\n";
  ASSERT_EQ(probe, 0) << seen;
  EXPECT_NE(seen.find("target image/png\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("target image/svg+xml\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("\nimage "), std::string::npos) << seen;

  Result<Catalogue> catalogue = Catalogue::Open(fs::path(std::getenv("TAVEL_HOME")) / "clipart" / kCatalogueTable);
  ASSERT_TRUE(catalogue);
  const std::string wmf = out.Read("pasted.wmf");
  EXPECT_TRUE(wmf == *catalogue->Picture(catalogue->Count() - 1)) << wmf.size() << " bytes pasted";
  EXPECT_NE(out.Read("pasted.svg").find("<svg"), std::string::npos);

  ASSERT_EQ(RunProgram({"xdotool", "key", "ctrl+q"}, ignored), 0);
  EXPECT_EQ(program->Wait(), 0);
}

}  // namespace
}  // namespace tavel::clipart
