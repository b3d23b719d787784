// End to end on a desktop of its own: the control panel pastes TSCII text into a real GTK
// and a real Qt field (insert text), then converts the selected text to Unicode in place.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/charset.h"
#include "platform/bus/bus.h"
#include "platform/paths/paths.h"
#include "tavel/files.h"
#include "ui/core/tamil_text.h"
#include "ui/testing/ibus_desktop.h"

namespace tavel::panel {
namespace {

namespace fs = std::filesystem;
using ui::testing::IBusDesktop;

// 8-bit text as the fields show it: each byte as its Windows-1252 character, in UTF-8.
std::string AsShown(const std::string& bytes) {
  static const char16_t kHigh[32] = {0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
                                     0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
                                     0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
  std::string out;
  for (unsigned char b : bytes) {
    const char32_t c = b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// One desktop and one panel for both checks: the process keeps its first session bus.
TEST(PanelE2eTest, SelectionCommandsAndLayoutSwitching) {
  auto desktop = IBusDesktop::Start(TAVEL_IBUS_COMPONENT_DIR);
  ASSERT_TRUE(desktop) << desktop.error().message;
  setenv("LD_LIBRARY_PATH", fs::path(TAVRTL_LIBRARY).parent_path().c_str(), 1);
  const std::string unicode = "தமிழ் மொழி";
  const std::string tscii = *ui::Utf8ToTamil(unicode, engine::kTscii);
  const fs::path userHome = platform::UserHome();
  fs::create_directories(userHome);
  ASSERT_TRUE(WriteFileAtomically(userHome / "tavel_insert.mnu", "tscii.txt TSCII sample\n"));
  ASSERT_TRUE(WriteFileAtomically(userHome / "tscii.txt", tscii));

  auto panel = (*desktop)->StartProgram({TAVEL_PROGRAM});
  ASSERT_TRUE(panel) << panel.error().message;
  for (int i = 0; i < 400 && !platform::FindWindow("TTavelSetup"); ++i) usleep(50000);
  ASSERT_TRUE(platform::FindWindow("TTavelSetup"));

  for (const auto& [kind, program] : {std::pair{"Gtk", TAVEL_GTK_FIELD}, std::pair{"Qt", TAVEL_QT_FIELD}}) {
    const std::string title = std::string("Target") + kind;
    auto field = (*desktop)->StartProgram({program, title});
    ASSERT_TRUE(field) << field.error().message;
    ASSERT_TRUE((*desktop)->Xdotool({"search", "--sync", "--name", "^" + title + "$", "windowfocus", "--sync"}));
    std::vector<std::string> seen;
    ASSERT_TRUE(IBusDesktop::WaitForLine(*field, "ready ", seen)) << kind;
    platform::SendMessage("TTavelSetup", platform::kCommandMessage, 49400, 0);  // insert text, line 1
    ASSERT_TRUE(IBusDesktop::WaitForLine(*field, "text " + AsShown(tscii), seen)) << kind << ": the TSCII sample";
    ASSERT_TRUE((*desktop)->Xdotool({"key", "--clearmodifiers", "ctrl+a"}));
    platform::SendMessage("TTavelSetup", platform::kCommandMessage, 49304, 0);  // convert selection to Unicode
    EXPECT_TRUE(IBusDesktop::WaitForLine(*field, "text " + unicode, seen)) << kind << ": converted in place";
    field->Signal(SIGTERM);
    field->Wait();
  }

  // The keyboard commands reach the engine: after 49101 (Tamil99) and 49206 (Unicode) the
  // keys h and q type கா through IBus.
  platform::SendMessage("TTavelSetup", platform::kCommandMessage, 49101, 0);
  platform::SendMessage("TTavelSetup", platform::kCommandMessage, 49206, 0);
  auto typed = (*desktop)->StartProgram({TAVEL_QT_FIELD, "TypedQt"});
  ASSERT_TRUE(typed) << typed.error().message;
  ASSERT_TRUE((*desktop)->Xdotool({"search", "--sync", "--name", "^TypedQt$", "windowfocus", "--sync"}));
  std::vector<std::string> seen;
  ASSERT_TRUE(IBusDesktop::WaitForLine(*typed, "ready ", seen));
  ASSERT_TRUE((*desktop)->Xdotool({"key", "--delay", "120", "F12", "h", "q", "F12"}));
  EXPECT_TRUE(IBusDesktop::WaitForLine(*typed, "text கா", seen)) << "typed with Tamil99 in Unicode";
  typed->Signal(SIGTERM);
  typed->Wait();
  panel->Signal(SIGTERM);
  panel->Wait();
  unsetenv("LD_LIBRARY_PATH");
}

}  // namespace
}  // namespace tavel::panel
