// A Fcitx5 session of the test's own: the fcitx5 program with the addon on a private
// session bus, an input context made over its D-Bus frontend, and libtavrtl loaded as the
// suite's programs load it, switching the session's input method to Tavel and back.
#include <dlfcn.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/shared_block/shared_block.h"
#include "engine/tavrtl/shared_state.h"
#include "ime/common/tests/us_keys.h"
#include "platform/testing/testing.h"

namespace tavel {
namespace {

using Clock = std::chrono::steady_clock;

using ime::testing::KeyFor;
using ime::testing::UsKey;

GVariant* CallFcitx(GDBusConnection* bus, const char* path, const char* interface,
                    const char* method, GVariant* args, const char* replyType) {
  return g_dbus_connection_call_sync(bus, "org.fcitx.Fcitx5", path, interface, method, args,
                                     replyType ? G_VARIANT_TYPE(replyType) : nullptr,
                                     G_DBUS_CALL_FLAGS_NO_AUTO_START, 10000, nullptr, nullptr);
}

std::string CurrentInputMethod(GDBusConnection* bus) {
  GVariant* reply = CallFcitx(bus, "/controller", "org.fcitx.Fcitx.Controller1",
                              "CurrentInputMethod", nullptr, "(s)");
  if (reply == nullptr) return "<no answer>";
  const gchar* name = nullptr;
  g_variant_get(reply, "(&s)", &name);
  std::string current = name;
  g_variant_unref(reply);
  return current;
}

// One private session bus and home for the whole program: the process keeps its first
// session bus connection for its life.
struct SessionEnv {
  SessionEnv() {
    auto bus = testing::PrivateSessionBus::Start();
    if (!bus) {
      error = bus.error().message;
      return;
    }
    session.emplace(std::move(bus.value()));
    const auto& t = dir.path();
    setenv("HOME", t.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (t / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (t / "data").c_str(), 1);
    setenv("TAVEL_REGISTRY_DIR", t.c_str(), 1);
    setenv("TAVEL_SHARED_BLOCK", ("tavel-fcitx5-session-" + std::to_string(getpid())).c_str(), 1);
    setenv("FCITX_ADDON_DIRS", TAVEL_FCITX5_ADDON_DIR ":" FCITX5_SYSTEM_ADDON_DIR, 1);
    setenv("FCITX_DATA_DIRS", TAVEL_FCITX5_DATA_DIR ":" FCITX5_SYSTEM_DATA_DIR, 1);
    setenv("FCITX_CONFIG_HOME", (t / "fcitx5").c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::filesystem::create_directories(t / "fcitx5");
    connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // Typing in Unicode Tamil with the phonetic layout.
    auto shared = rtl::SharedState::Open([](int) {});
    if (!shared) {
      error = shared.error().message;
      return;
    }
    shared->SetLayout(0);
    shared->SetEncoding(6);
  }
  ~SessionEnv() { platform::SharedBlock::Remove(std::getenv("TAVEL_SHARED_BLOCK")); }
  static SessionEnv& Get() {
    static SessionEnv env;
    return env;
  }
  testing::TempDir dir;
  std::optional<testing::PrivateSessionBus> session;
  GDBusConnection* connection = nullptr;
  std::string error;
};

// The fcitx5 program, with the user's group as the profile says.
class FcitxSession {
 public:
  explicit FcitxSession(bool tavelInGroup) {
    SessionEnv& env = SessionEnv::Get();
    if (!env.error.empty()) {
      error = env.error;
      return;
    }
    bus_ = env.connection;
    // The user's group: the US keyboard first, Tavel beside it or not yet there.
    env.dir.Write("fcitx5/profile",
                  std::string("[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=keyboard-us\n\n"
                              "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n") +
                      (tavelInGroup ? "[Groups/0/Items/1]\nName=tavel\nLayout=\n\n" : "") +
                      "[GroupOrder]\n0=Default\n");
    auto fcitx = testing::ChildProcess::Start(
        {FCITX5_PROGRAM, "--disable=all", "--enable=keyboard,dbus,dbusfrontend,tavel"});
    if (!fcitx) {
      error = fcitx.error().message;
      return;
    }
    fcitx_.emplace(std::move(fcitx.value()));
    // Fcitx is up when its input method list names Tavel.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    bool up = false;
    while (!up && Clock::now() < deadline) {
      if (GVariant* reply = CallFcitx(bus_, "/controller", "org.fcitx.Fcitx.Controller1",
                                      "AvailableInputMethods", nullptr, "(a(ssssssb))")) {
        gchar* methods = g_variant_print(reply, FALSE);
        up = g_strrstr(methods, "'tavel'") != nullptr;
        g_free(methods);
        g_variant_unref(reply);
      }
      if (!up) g_usleep(20000);
    }
    if (!up) error = "fcitx5 did not come up with the Tavel addon";
  }
  ~FcitxSession() {
    // The next session starts once this one has left the bus.
    if (fcitx_) {
      fcitx_->Signal(SIGTERM);
      fcitx_->Wait();
    }
  }
  GDBusConnection* bus() const { return bus_; }
  std::string error;

 private:
  std::optional<testing::ChildProcess> fcitx_;
  GDBusConnection* bus_ = nullptr;
};

// A focused text field of an asynchronous application, through Fcitx's D-Bus frontend:
// a key Fcitx hands back is applied at once, the signals it sent meanwhile afterwards.
class DbusField {
 public:
  explicit DbusField(GDBusConnection* bus) : bus_(bus) {
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a(ss)"));
    g_variant_builder_add(&props, "(ss)", "program", "tavel-test");
    GVariant* created = CallFcitx(bus, "/org/freedesktop/portal/inputmethod",
                                  "org.fcitx.Fcitx.InputMethod1", "CreateInputContext",
                                  g_variant_new("(a(ss))", &props), "(oay)");
    if (created == nullptr) return;
    const gchar* icPath = nullptr;
    g_variant_get(created, "(&o@ay)", &icPath, nullptr);
    path_ = icPath;
    g_variant_unref(created);
    subscription_ = g_dbus_connection_signal_subscribe(
        bus, nullptr, "org.fcitx.Fcitx.InputContext1", nullptr, path_.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, OnSignal, this, nullptr);
    // Preedit shown by the client, as toolkits ask for it.
    Call("SetCapability", g_variant_new("(t)", static_cast<guint64>(1u << 1 | 1u << 4)));
    Call("FocusIn", nullptr);
  }
  ~DbusField() {
    if (subscription_ != 0) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
  }
  bool ok() const { return !path_.empty(); }

  bool Press(uint32_t keysym, uint32_t keycode, uint32_t state = 0) {
    const bool taken = Send(keysym, keycode, state, false);
    Send(keysym, keycode, state, true);
    return taken;
  }
  void Type(std::string_view keys) {
    for (char c : keys) {
      const UsKey us = KeyFor(c);
      Press(c == '\n' ? 0xFF0D : static_cast<uint32_t>(c), us.keycode + 8, us.shift ? 1 : 0);
    }
  }
  std::string text;

 private:
  void Call(const char* method, GVariant* args) {
    if (GVariant* reply = CallFcitx(bus_, path_.c_str(), "org.fcitx.Fcitx.InputContext1", method,
                                    args, nullptr)) {
      g_variant_unref(reply);
    }
    Pump();
  }
  bool Send(uint32_t keysym, uint32_t keycode, uint32_t state, bool release) {
    GVariant* reply = CallFcitx(bus_, path_.c_str(), "org.fcitx.Fcitx.InputContext1",
                                "ProcessKeyEvent",
                                g_variant_new("(uuubu)", keysym, keycode, state, release, 0u), "(b)");
    gboolean taken = FALSE;
    if (reply != nullptr) {
      g_variant_get(reply, "(b)", &taken);
      g_variant_unref(reply);
    }
    if (!taken && !release) Apply(keysym, state);
    Pump();
    return taken != FALSE;
  }
  void Apply(uint32_t keysym, uint32_t state) {
    if ((state & (1u << 2 | 1u << 3)) != 0) return;  // Ctrl, Alt: a shortcut types nothing
    if (keysym == 0xFF0D) {
      text += '\n';
    } else if (keysym >= 0x20 && keysym < 0x7F) {
      text += static_cast<char>(keysym);
    }
  }
  // Runs the signal handlers for everything that arrived before the last reply.
  static void Pump() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
  static void OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                       const gchar* signal, GVariant* params, gpointer self) {
    auto* field = static_cast<DbusField*>(self);
    if (std::string_view(signal) == "CommitString") {
      const gchar* commit = nullptr;
      g_variant_get(params, "(&s)", &commit);
      field->text += commit;
    } else if (std::string_view(signal) == "ForwardKey") {
      guint32 keysym = 0;
      guint32 state = 0;
      gboolean release = FALSE;
      g_variant_get(params, "(uub)", &keysym, &state, &release);
      if (!release) field->Apply(keysym, state);
    }
  }

  GDBusConnection* bus_;
  std::string path_;
  guint subscription_ = 0;
};

// A function of libtavrtl, loaded as the suite's programs load it.
template <typename Fn>
Fn* LibraryFunction(const char* name) {
  static void* lib = dlopen(TAVRTL_LIBRARY, RTLD_NOW);
  return lib != nullptr ? reinterpret_cast<Fn*>(dlsym(lib, name)) : nullptr;
}
using StartFn = uint8_t(uint32_t, const char*);
using StopFn = uint8_t();

TEST(Fcitx5SessionTest, LibrarySwitchesTheSessionToTavelAndBack) {
  for (bool tavelInGroup : {true, false}) {
    SCOPED_TRACE(tavelInGroup ? "Tavel in the group" : "Tavel not in the group");
    FcitxSession fcitx(tavelInGroup);
    ASSERT_TRUE(fcitx.error.empty()) << fcitx.error;
    DbusField field(fcitx.bus());
    ASSERT_TRUE(field.ok());
    EXPECT_EQ(CurrentInputMethod(fcitx.bus()), "keyboard-us");

    auto start = LibraryFunction<StartFn>("Kokkipporuththu");
    auto stop = LibraryFunction<StopFn>("Kokkikkazattu");
    ASSERT_TRUE(start && stop) << dlerror();
    EXPECT_EQ(start(12, "Xovrelkint"), 1);
    EXPECT_EQ(CurrentInputMethod(fcitx.bus()), "tavel");
    EXPECT_EQ(stop(), 1);
    EXPECT_EQ(CurrentInputMethod(fcitx.bus()), "keyboard-us");
  }
}

TEST(Fcitx5SessionTest, WordsTypedThroughTheDbusFrontendArriveWholeAndInOrder) {
  FcitxSession fcitx(true);
  ASSERT_TRUE(fcitx.error.empty()) << fcitx.error;
  DbusField field(fcitx.bus());
  ASSERT_TRUE(field.ok());
  auto start = LibraryFunction<StartFn>("Kokkipporuththu");
  ASSERT_NE(start, nullptr);
  ASSERT_EQ(start(12, "Xovrelkint"), 1);
  EXPECT_TRUE(field.Press(0xFFC9, 88 + 8));  // F12: Tamil mode
  field.Type("vaNakkam thamiz, wanRi.ammaa 2026 ulakam\n");
  EXPECT_EQ(field.text, "வணக்கம் தமிழ், நன்றி.அம்மா 2026 உலகம்\n");
  // Ctrl+A reaches the application behind the syllable before it.
  field.Type("kadal");
  EXPECT_TRUE(field.Press('a', 30 + 8, 1u << 2));
  EXPECT_EQ(field.text, "வணக்கம் தமிழ், நன்றி.அம்மா 2026 உலகம்\nகடல்");
  LibraryFunction<StopFn>("Kokkikkazattu")();
}

}  // namespace
}  // namespace tavel
