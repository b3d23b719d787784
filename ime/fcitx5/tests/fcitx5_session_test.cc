// A Fcitx5 session of the test's own: the fcitx5 program with the addon on a private
// session bus, an input context made over its D-Bus frontend, and libtavrtl loaded as the
// suite's programs load it, switching the session's input method to Tavel and back.
#include <dlfcn.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/shared_block/shared_block.h"
#include "platform/testing/testing.h"

namespace tavel {
namespace {

using Clock = std::chrono::steady_clock;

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

TEST(Fcitx5SessionTest, LibrarySwitchesTheSessionToTavelAndBack) {
  testing::TempDir dir;
  auto session = testing::PrivateSessionBus::Start();
  ASSERT_TRUE(session) << session.error().message;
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
  for (bool tavelInGroup : {true, false}) {
    SCOPED_TRACE(tavelInGroup ? "Tavel in the group" : "Tavel not in the group");
    // The user's group: the US keyboard first, Tavel beside it or not yet there.
    std::filesystem::create_directories(t / "fcitx5");
    dir.Write("fcitx5/profile",
              std::string("[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=keyboard-us\n\n"
                          "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n") +
                  (tavelInGroup ? "[Groups/0/Items/1]\nName=tavel\nLayout=\n\n" : "") +
                  "[GroupOrder]\n0=Default\n");
    auto fcitx = testing::ChildProcess::Start(
        {FCITX5_PROGRAM, "--disable=all", "--enable=keyboard,dbus,dbusfrontend,tavel"});
    ASSERT_TRUE(fcitx) << fcitx.error().message;

    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(bus, nullptr);
    // Fcitx is up when its input method list names Tavel.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    bool up = false;
    while (!up && Clock::now() < deadline) {
      if (GVariant* reply = CallFcitx(bus, "/controller", "org.fcitx.Fcitx.Controller1",
                                      "AvailableInputMethods", nullptr, "(a(ssssssb))")) {
        gchar* methods = g_variant_print(reply, FALSE);
        up = g_strrstr(methods, "'tavel'") != nullptr;
        g_free(methods);
        g_variant_unref(reply);
      }
      if (!up) g_usleep(20000);
    }
    ASSERT_TRUE(up) << "fcitx5 did not come up with the Tavel addon";

    // An application's focused text field.
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a(ss)"));
    g_variant_builder_add(&props, "(ss)", "program", "tavel-test");
    GVariant* created = CallFcitx(bus, "/org/freedesktop/portal/inputmethod",
                                  "org.fcitx.Fcitx.InputMethod1", "CreateInputContext",
                                  g_variant_new("(a(ss))", &props), "(oay)");
    ASSERT_NE(created, nullptr);
    const gchar* icPath = nullptr;
    g_variant_get(created, "(&o@ay)", &icPath, nullptr);
    GVariant* focused = CallFcitx(bus, icPath, "org.fcitx.Fcitx.InputContext1", "FocusIn", nullptr,
                                  nullptr);
    ASSERT_NE(focused, nullptr);
    g_variant_unref(focused);
    EXPECT_EQ(CurrentInputMethod(bus), "keyboard-us");

    void* lib = dlopen(TAVRTL_LIBRARY, RTLD_NOW);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto start = reinterpret_cast<uint8_t (*)(uint32_t, const char*)>(dlsym(lib, "Kokkipporuththu"));
    auto stop = reinterpret_cast<uint8_t (*)()>(dlsym(lib, "Kokkikkazattu"));
    ASSERT_TRUE(start && stop);
    EXPECT_EQ(start(12, "Xovrelkint"), 1);
    EXPECT_EQ(CurrentInputMethod(bus), "tavel");
    EXPECT_EQ(stop(), 1);
    EXPECT_EQ(CurrentInputMethod(bus), "keyboard-us");
    g_variant_unref(created);
    g_object_unref(bus);
  }
  platform::SharedBlock::Remove(std::getenv("TAVEL_SHARED_BLOCK"));
}

}  // namespace
}  // namespace tavel
