#include "platform/bus/bus.h"

#include <gio/gio.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "tavel/text.h"

namespace tavel::platform {
namespace {

constexpr char kInterface[] = "org.tavel.Window";
constexpr char kNamePrefix[] = "org.tavel.Window.";
constexpr char kPathPrefix[] = "/org/tavel/Window/";
constexpr char kMethod[] = "Message";
constexpr size_t kMaxClassName = 64;  // keeps the bus name under the bus's 255-byte limit

constexpr char kIntrospection[] =
    "<node><interface name='org.tavel.Window'>"
    "<method name='Message'>"
    "<arg type='u' name='message' direction='in'/>"
    "<arg type='t' name='wparam' direction='in'/>"
    "<arg type='x' name='lparam' direction='in'/>"
    "<arg type='x' name='result' direction='out'/>"
    "</method></interface></node>";

// Bus names and object paths allow only [A-Za-z0-9_]; everything else in a class name
// (including '_') becomes _XX so that two class names never share a bus name.
std::string Escape(std::string_view className) {
  std::string out = "C";
  for (unsigned char c : className) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += static_cast<char>(c);
    } else {
      out += '_';
      AppendHexByte(out, c);
    }
  }
  return out;
}

bool ValidClassName(std::string_view className) {
  return !className.empty() && className.size() <= kMaxClassName;
}

std::string BusName(std::string_view className) { return kNamePrefix + Escape(className); }
std::string ObjectPath(std::string_view className) { return kPathPrefix + Escape(className); }

struct GErrorDeleter {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct VariantDeleter {
  void operator()(GVariant* v) const { g_variant_unref(v); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantDeleter>;

// The process's session bus connection, opened on first use. A failure is not remembered,
// so a program started before the bus can still reach it later.
GDBusConnection* SessionBus(std::string* error_text = nullptr) {
  static std::mutex mutex;
  static GDBusConnection* connection = nullptr;
  std::lock_guard lock(mutex);
  if (connection == nullptr) {
    GError* raw = nullptr;
    connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw);
    ErrorPtr error(raw);
    if (connection == nullptr && error_text != nullptr) *error_text = error->message;
    if (connection != nullptr) g_dbus_connection_set_exit_on_close(connection, FALSE);
  }
  return connection;
}

VariantPtr CallBusDaemon(GDBusConnection* bus, const char* method, GVariant* parameters,
                         const char* reply_type, int timeout_ms = -1) {
  return VariantPtr(g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
      parameters, G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, timeout_ms, nullptr,
      nullptr));
}

// Classes registered by this process, so that messages to them skip the bus.
std::mutex registry_mutex;
std::map<std::string, MessageHandler, std::less<>> local_classes;

bool LocalHandler(std::string_view className, MessageHandler* handler) {
  std::lock_guard lock(registry_mutex);
  auto it = local_classes.find(className);
  if (it == local_classes.end()) return false;
  if (handler != nullptr) *handler = it->second;
  return true;
}

bool BusDaemonIsOurs(GDBusConnection* bus) {
  VariantPtr reply = CallBusDaemon(bus, "GetConnectionUnixUser",
                                   g_variant_new("(s)", "org.freedesktop.DBus"), "(u)");
  if (!reply) return false;
  guint32 uid = 0;
  g_variant_get(reply.get(), "(u)", &uid);
  return uid == getuid();
}

// Only programs of the user who owns this process may drive its windows. The session bus
// normally admits only that user, but a bus shared with others must not change that.
bool SenderIsOurUser(GDBusConnection* bus, const char* sender) {
  static std::mutex mutex;
  static std::set<std::string> allowed;  // unique names are never reused on a bus
  if (sender == nullptr) return false;
  {
    std::lock_guard lock(mutex);
    if (allowed.count(sender) != 0) return true;
  }
  VariantPtr reply =
      CallBusDaemon(bus, "GetConnectionUnixUser", g_variant_new("(s)", sender), "(u)");
  // A program that posts and exits at once has left the bus before its message is handled.
  // Its message got here through the bus daemon, so it is ours when the daemon is ours:
  // a session bus started by our user admits no other user.
  if (!reply) return BusDaemonIsOurs(bus);
  guint32 uid = 0;
  g_variant_get(reply.get(), "(u)", &uid);
  if (uid != getuid()) return false;
  std::lock_guard lock(mutex);
  if (allowed.size() >= 4096) allowed.clear();  // senders come and go; keep the cache small
  allowed.insert(sender);
  return true;
}

void HandleMethodCall(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*,
                      const gchar* method, GVariant* parameters,
                      GDBusMethodInvocation* invocation, gpointer user_data);

const GDBusInterfaceVTable kVTable = {HandleMethodCall, nullptr, nullptr, {}};

GDBusInterfaceInfo* InterfaceInfo() {
  static GDBusInterfaceInfo* info = [] {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    GDBusInterfaceInfo* iface = g_dbus_node_info_lookup_interface(node, kInterface);
    g_dbus_interface_info_ref(iface);
    g_dbus_node_info_unref(node);
    return iface;
  }();
  return info;
}

struct PostedMessage {
  std::string className;
  uint32_t message;
  uint64_t wparam;
  int64_t lparam;
};

gboolean DeliverPosted(gpointer data) {
  std::unique_ptr<PostedMessage> posted(static_cast<PostedMessage*>(data));
  MessageHandler handler;
  if (LocalHandler(posted->className, &handler)) {
    handler(posted->message, posted->wparam, posted->lparam);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

struct WindowClass::State {
  std::string className;
  GDBusConnection* bus = nullptr;
  guint registration = 0;
};

namespace {

void HandleMethodCall(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*,
                      const gchar* method, GVariant* parameters,
                      GDBusMethodInvocation* invocation, gpointer user_data) {
  auto* state = static_cast<WindowClass::State*>(user_data);
  if (g_strcmp0(method, kMethod) != 0) {
    g_dbus_method_invocation_return_dbus_error(
        invocation, "org.freedesktop.DBus.Error.UnknownMethod", "No such method");
    return;
  }
  if (!SenderIsOurUser(bus, sender)) {
    g_dbus_method_invocation_return_dbus_error(
        invocation, "org.freedesktop.DBus.Error.AccessDenied",
        "Messages are accepted only from the same user");
    return;
  }
  guint32 message = 0;
  guint64 wparam = 0;
  gint64 lparam = 0;
  g_variant_get(parameters, "(utx)", &message, &wparam, &lparam);
  // A copy, because the handler may unregister its own class.
  MessageHandler handler;
  int64_t result = 0;
  if (LocalHandler(state->className, &handler)) result = handler(message, wparam, lparam);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(x)", result));
}

}  // namespace

WindowClass::WindowClass(std::string name, std::unique_ptr<State> state)
    : name_(std::move(name)), state_(std::move(state)) {}

Result<std::unique_ptr<WindowClass>> WindowClass::Register(std::string_view className,
                                                           MessageHandler handler) {
  if (!ValidClassName(className)) {
    return Error{"Window class name must have 1 to 64 characters: \"" + std::string(className) +
                 "\""};
  }
  if (LocalHandler(className, nullptr)) {
    return Error{"Window class \"" + std::string(className) +
                 "\" is already registered by this program"};
  }
  std::string bus_error;
  GDBusConnection* bus = SessionBus(&bus_error);
  if (bus == nullptr) return Error{"Cannot reach the session message bus: " + bus_error};

  auto state = std::make_unique<State>();
  state->className = std::string(className);
  state->bus = bus;
  {
    std::lock_guard lock(registry_mutex);
    local_classes.emplace(state->className, std::move(handler));
  }
  GError* raw = nullptr;
  state->registration = g_dbus_connection_register_object(
      bus, ObjectPath(className).c_str(), InterfaceInfo(), &kVTable, state.get(), nullptr, &raw);
  ErrorPtr error(raw);
  if (state->registration == 0) {
    std::lock_guard lock(registry_mutex);
    local_classes.erase(state->className);
    return Error{"Cannot register window class \"" + state->className + "\": " + error->message};
  }
  // Without DO_NOT_QUEUE: a second program with the same class waits in line (reply 2).
  VariantPtr reply = CallBusDaemon(bus, "RequestName",
                                   g_variant_new("(su)", BusName(className).c_str(), 0u), "(u)");
  guint32 answer = 0;
  if (reply) g_variant_get(reply.get(), "(u)", &answer);
  if (answer != 1 && answer != 2) {
    g_dbus_connection_unregister_object(bus, state->registration);
    std::lock_guard lock(registry_mutex);
    local_classes.erase(state->className);
    return Error{"Cannot register window class \"" + state->className +
                 "\" on the session message bus"};
  }
  std::string name = state->className;
  return std::unique_ptr<WindowClass>(new WindowClass(std::move(name), std::move(state)));
}

WindowClass::~WindowClass() {
  {
    std::lock_guard lock(registry_mutex);
    local_classes.erase(name_);
  }
  CallBusDaemon(state_->bus, "ReleaseName", g_variant_new("(s)", BusName(name_).c_str()),
                "(u)");
  g_dbus_connection_unregister_object(state_->bus, state_->registration);
}

bool FindWindow(std::string_view className) {
  if (!ValidClassName(className)) return false;
  if (LocalHandler(className, nullptr)) return true;
  GDBusConnection* bus = SessionBus();
  if (bus == nullptr) return false;
  VariantPtr reply =
      CallBusDaemon(bus, "NameHasOwner", g_variant_new("(s)", BusName(className).c_str()), "(b)");
  gboolean has_owner = FALSE;
  if (reply) g_variant_get(reply.get(), "(b)", &has_owner);
  return has_owner != FALSE;
}

int64_t SendMessage(std::string_view className, uint32_t message, uint64_t wparam, int64_t lparam,
                    int timeout_ms) {
  if (!ValidClassName(className)) return 0;
  MessageHandler handler;
  if (LocalHandler(className, &handler)) return handler(message, wparam, lparam);
  GDBusConnection* bus = SessionBus();
  if (bus == nullptr) return 0;
  VariantPtr reply(g_dbus_connection_call_sync(
      bus, BusName(className).c_str(), ObjectPath(className).c_str(), kInterface, kMethod,
      g_variant_new("(utx)", message, static_cast<guint64>(wparam), static_cast<gint64>(lparam)),
      G_VARIANT_TYPE("(x)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, timeout_ms, nullptr, nullptr));
  if (!reply) return 0;
  gint64 result = 0;
  g_variant_get(reply.get(), "(x)", &result);
  return result;
}

bool PostMessage(std::string_view className, uint32_t message, uint64_t wparam, int64_t lparam) {
  if (!ValidClassName(className)) return false;
  if (LocalHandler(className, nullptr)) {
    // Delivered from the same main context as messages that come over the bus.
    GSource* idle = g_idle_source_new();
    g_source_set_callback(idle, DeliverPosted,
                          new PostedMessage{std::string(className), message, wparam, lparam},
                          nullptr);
    GMainContext* context = g_main_context_ref_thread_default();
    g_source_attach(idle, context);
    g_source_unref(idle);
    g_main_context_unref(context);
    return true;
  }
  if (!FindWindow(className)) return false;
  GDBusConnection* bus = SessionBus();
  // Without a callback the call goes out flagged "no reply expected".
  g_dbus_connection_call(
      bus, BusName(className).c_str(), ObjectPath(className).c_str(), kInterface, kMethod,
      g_variant_new("(utx)", message, static_cast<guint64>(wparam), static_cast<gint64>(lparam)),
      nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
  g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  return true;
}

uint32_t RegisterWindowMessage(std::string_view name) {
  if (name.empty()) return 0;
  // FNV-1a over the lower-cased name: stable across processes, builds and machines.
  uint32_t hash = 2166136261u;
  for (unsigned char c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    hash = (hash ^ c) * 16777619u;
  }
  return 0xC000u + (hash % 0x4000u);
}

}  // namespace tavel::platform
