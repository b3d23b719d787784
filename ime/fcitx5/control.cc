/*
 * Drives Fcitx5's controller on the session bus with blocking calls: it reads the current input
 * method, checks that an input method named "tavel" is available, switches to it, and switches
 * back. Each call opens the session bus itself, waits up to kTimeoutMs, and yields null on any
 * failure, so callers only test for null. When a direct switch is refused, Tavel is appended to
 * the current input method group and the switch is tried again. The controller is one process-wide
 * object that keeps no state between calls.
 */
#include "ime/fcitx5/control.h"

#include <gio/gio.h>

#include <string>

#include "ime/common/notify.h"

namespace tavel::ime {
namespace {

constexpr char kService[] = "org.fcitx.Fcitx5";
constexpr char kPath[] = "/controller";
constexpr char kInterface[] = "org.fcitx.Fcitx.Controller1";
constexpr char kInputMethodName[] = "tavel";
constexpr int kTimeoutMs = 5000;

// One call to the controller; null when Fcitx does not answer.
GVariant* Call(const char* method, GVariant* args, const char* replyType) {
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (session == nullptr) {
    // g_variant_new gives a floating reference that the bus call would have consumed; sinking and
    // then releasing it frees the arguments when no call is made.
    if (args != nullptr) g_variant_unref(g_variant_ref_sink(args));
    return nullptr;
  }
  GVariant* reply = g_dbus_connection_call_sync(
      session, kService, kPath, kInterface, method, args,
      replyType != nullptr ? G_VARIANT_TYPE(replyType) : nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
      kTimeoutMs, nullptr, nullptr);
  g_object_unref(session);
  return reply;
}

std::string CurrentInputMethod() {
  GVariant* reply = Call("CurrentInputMethod", nullptr, "(s)");
  if (reply == nullptr) return {};
  const gchar* name = nullptr;
  // "&s" borrows the string from the reply, so it is copied before the reply is released.
  g_variant_get(reply, "(&s)", &name);
  std::string current = name != nullptr ? name : "";
  g_variant_unref(reply);
  return current;
}

bool SetCurrentInputMethod(const std::string& name) {
  // No reply type is given, so any non-null reply counts as success.
  GVariant* reply = Call("SetCurrentIM", g_variant_new("(s)", name.c_str()), nullptr);
  if (reply == nullptr) return false;
  g_variant_unref(reply);
  return true;
}

// Puts Tavel in the user's current input method group, where Fcitx switches only among
// the group's members.
bool AddToCurrentGroup() {
  // The group name is borrowed from groupReply, which therefore stays alive until the last use of
  // the name.
  GVariant* groupReply = Call("CurrentInputMethodGroup", nullptr, "(s)");
  if (groupReply == nullptr) return false;
  const gchar* group = nullptr;
  g_variant_get(groupReply, "(&s)", &group);
  GVariant* info = Call("InputMethodGroupInfo", g_variant_new("(s)", group), "(sa(ss))");
  bool added = false;
  if (info != nullptr) {
    const gchar* layout = nullptr;
    GVariantIter* items = nullptr;
    g_variant_get(info, "(&sa(ss))", &layout, &items);
    GVariantBuilder members;
    g_variant_builder_init(&members, G_VARIANT_TYPE("a(ss)"));
    const gchar* name = nullptr;
    const gchar* itemLayout = nullptr;
    while (g_variant_iter_next(items, "(&s&s)", &name, &itemLayout)) {
      g_variant_builder_add(&members, "(ss)", name, itemLayout);
    }
    g_variant_iter_free(items);
    // Tavel is appended with an empty layout and without checking whether it is already listed.
    g_variant_builder_add(&members, "(ss)", kInputMethodName, "");
    GVariant* set = Call("SetInputMethodGroupInfo",
                         g_variant_new("(ssa(ss))", group, layout, &members), nullptr);
    added = set != nullptr;
    if (set != nullptr) g_variant_unref(set);
    g_variant_unref(info);
  }
  g_variant_unref(groupReply);
  return added;
}

bool TavelInstalled() {
  GVariant* reply = Call("AvailableInputMethods", nullptr, "(a(ssssssb))");
  if (reply == nullptr) return false;
  GVariantIter* methods = nullptr;
  g_variant_get(reply, "(a(ssssssb))", &methods);
  bool found = false;
  const gchar* uniqueName = nullptr;
  // Only each entry's first field, the unique name, is read; the loop stops at the first match.
  while (!found && g_variant_iter_next(methods, "(&s&s&s&s&s&sb)", &uniqueName, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr)) {
    found = std::string_view(uniqueName) == kInputMethodName;
  }
  g_variant_iter_free(methods);
  g_variant_unref(reply);
  return found;
}

class Fcitx5ImeControl final : public rtl::ImeControl {
 public:
  Result<std::string> ActivateTavelEngine() override {
    if (!Fcitx5Running()) {
      return Error{"The Fcitx5 input method framework is not running, so Tavel cannot type into "
                   "applications. Start it (fcitx5) and try again."};
    }
    if (!TavelInstalled()) {
      return Error{"The Tavel input method is not installed in Fcitx5 (no input method named "
                   "\"tavel\"). Reinstall Tavel and restart Fcitx5."};
    }
    const std::string previous = CurrentInputMethod();
    // An empty result means nothing to give back: RestoreEngine returns Ok for an empty name.
    if (previous == kInputMethodName) return std::string();
    const auto switched = [] {
      // Success is confirmed by reading the current input method back, since SetCurrentIM's reply
      // only shows that the call arrived.
      return SetCurrentInputMethod(kInputMethodName) && CurrentInputMethod() == kInputMethodName;
    };
    // Short-circuiting leaves the group untouched when the first switch works; otherwise Tavel is
    // added to the group and the switch is retried once.
    if (!switched() && !(AddToCurrentGroup() && switched())) {
      return Error{"Fcitx5 refused to switch to the Tavel input method."};
    }
    return previous;
  }

  Status RestoreEngine(const std::string& previous) override {
    // Nothing is switched back when no previous name was recorded or Fcitx has left the bus.
    if (previous.empty() || !Fcitx5Running()) return Ok();
    if (!SetCurrentInputMethod(previous)) {
      return Error{"Fcitx5 could not switch back to the input method \"" + previous + "\"."};
    }
    return Ok();
  }

  void ShowMessage(std::string_view title, std::string_view text) override {
    ime::ShowMessage(title, text);
  }
};

}  // namespace

bool Fcitx5Running() {
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (session == nullptr) return false;
  // NameHasOwner asks the bus daemon whether any process holds Fcitx's name; a failed call counts
  // as not running.
  GVariant* reply = g_dbus_connection_call_sync(
      session, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "NameHasOwner", g_variant_new("(s)", kService), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, nullptr);
  g_object_unref(session);
  if (reply == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned != FALSE;
}

rtl::ImeControl& Fcitx5Control() {
  // A function-local static gives one controller per process, created on first use.
  static Fcitx5ImeControl control;
  return control;
}

}  // namespace tavel::ime
