/*
 * Reports a message twice: on standard error always, then as a desktop notification sent by a
 * Notify call on the session bus, whose reply is never awaited.
 */
#include "ime/common/notify.h"

#include <gio/gio.h>

#include <cstdio>
#include <string>

namespace tavel::ime {

void ShowMessage(std::string_view title, std::string_view text) {
  const std::string t(title);
  const std::string m(text);
  std::fprintf(stderr, "%s: %s\n", t.c_str(), m.c_str());
  // Without a session bus, only the standard-error line remains.
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (session == nullptr) return;
  // Fire and forget: a desktop without a notification service simply shows nothing.
  const gchar* noActions[] = {nullptr};
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_dbus_connection_call(session, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.Notifications", "Notify",
                         g_variant_new("(susss^asa{sv}i)", "Tavel", 0u, "dialog-information",
                                       t.c_str(), m.c_str(), noActions, &hints, -1),
                         nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
  // The call is only queued; flushing sends it before this reference to the connection is dropped.
  g_dbus_connection_flush_sync(session, nullptr, nullptr);
  g_object_unref(session);
}

}  // namespace tavel::ime
