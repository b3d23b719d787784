// End to end on a desktop of its own: the control panel pastes TSCII text into a real GTK
// and a real Qt field (insert text), names its encoding (check selection), then converts the
// selected text to Unicode in place; its keyboard commands reach the engine and its menu.
#include <glib.h>
#include <gtest/gtest.h>
#include <ibus.h>

#include <csignal>
#include <chrono>
#include <filesystem>
#include <map>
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

// The radio items of the engine's menu (key, checked) as a libibus client sees them when
// one of its fields takes the focus.
class EngineMenu {
 public:
  EngineMenu() : bus_(ibus_bus_new()) {}
  ~EngineMenu() {
    if (ic_ != nullptr) {
      ibus_proxy_destroy(IBUS_PROXY(ic_));
      g_object_unref(ic_);
    }
    g_object_unref(bus_);
  }

  // A fresh focus-in: the engine registers its menu as it stands now.
  std::map<std::string, bool> Radios() {
    if (ic_ != nullptr) {
      ibus_input_context_focus_out(ic_);
      ibus_proxy_destroy(IBUS_PROXY(ic_));
      g_object_unref(ic_);
    }
    radios_.clear();
    ic_ = ibus_bus_create_input_context(bus_, "panel-e2e-menu");
    if (ic_ == nullptr) return {};
    ibus_input_context_set_capabilities(ic_, IBUS_CAP_FOCUS | IBUS_CAP_PROPERTY);
    g_signal_connect(ic_, "register-properties", G_CALLBACK(OnProperties), this);
    ibus_input_context_focus_in(ic_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (radios_.empty() && std::chrono::steady_clock::now() < deadline) {
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
    }
    return radios_;
  }

 private:
  static void Collect(IBusPropList* list, std::map<std::string, bool>& out) {
    for (guint i = 0; IBusProperty* p = ibus_prop_list_get(list, i); ++i) {
      if (ibus_property_get_prop_type(p) == PROP_TYPE_RADIO) {
        out[ibus_property_get_key(p)] = ibus_property_get_state(p) == PROP_STATE_CHECKED;
      }
      if (IBusPropList* sub = ibus_property_get_sub_props(p)) Collect(sub, out);
    }
  }
  static void OnProperties(IBusInputContext*, IBusPropList* list, EngineMenu* menu) {
    menu->radios_.clear();
    Collect(list, menu->radios_);
  }

  IBusBus* bus_;
  IBusInputContext* ic_ = nullptr;
  std::map<std::string, bool> radios_;
};

// The keys of the checked radio items among `keys`.
std::vector<std::string> Checked(const std::map<std::string, bool>& radios, const std::vector<std::string>& keys) {
  std::vector<std::string> out;
  for (const auto& key : keys) {
    if (auto it = radios.find(key); it != radios.end() && it->second) out.push_back(key);
  }
  return out;
}

// Reads the panel's lines until one is `message` as it reports a message box.
bool Told(tavel::testing::ChildProcess& panel, const std::string& text) {
  std::vector<std::string> seen;
  return IBusDesktop::WaitForLine(panel, "message Quorel Tavel: " + text, seen);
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

  setenv("TAVEL_REPORT_MESSAGES", "1", 1);
  auto panel = (*desktop)->StartProgram({TAVEL_PROGRAM});
  unsetenv("TAVEL_REPORT_MESSAGES");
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
    platform::SendMessage("TTavelSetup", platform::kCommandMessage, 49007, 0);  // check selection
    EXPECT_TRUE(Told(*panel, "Selected text appears to be in TSCII 1.7 encoding")) << kind;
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

  // The engine's menu checks the layout and encoding the panel chose, and only those.
  const std::vector<std::string> layouts = {"49100", "49101", "49102", "49103", "49104", "49105", "49106", "49107"};
  const std::vector<std::string> encodings = {"49201", "49202", "49203", "49204", "49205", "49206", "49207", "49208", "49209"};
  EngineMenu menu;
  auto radios = menu.Radios();
  ASSERT_FALSE(radios.empty()) << "the engine registered no menu";
  EXPECT_EQ(Checked(radios, layouts), std::vector<std::string>{"49101"});
  EXPECT_EQ(Checked(radios, encodings), std::vector<std::string>{"49206"});
  platform::SendMessage("TTavelSetup", platform::kCommandMessage, 49103, 0);
  platform::SendMessage("TTavelSetup", platform::kCommandMessage, 49202, 0);
  radios = menu.Radios();
  EXPECT_EQ(Checked(radios, layouts), std::vector<std::string>{"49103"});
  EXPECT_EQ(Checked(radios, encodings), std::vector<std::string>{"49202"});
  panel->Signal(SIGTERM);
  panel->Wait();
  unsetenv("LD_LIBRARY_PATH");
}

}  // namespace
}  // namespace tavel::panel
