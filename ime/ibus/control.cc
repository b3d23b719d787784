/*
 * Controls the session's IBus input method for the engine library, all through one process-wide
 * bus connection made on first use. ActivateTavelEngine checks that the bus is connected and the
 * Tavel engine is registered, then records the current global engine and switches to Tavel. It
 * returns the name to switch back to, or an empty string when Tavel was already active.
 * RestoreEngine takes exactly that returned name, so a caller pairs each successful activation
 * with one restore. Messages are passed on to the shared notifier.
 */
#include "ime/ibus/control.h"

#include <ibus.h>

#include "ime/common/notify.h"

namespace tavel::ime {
namespace {

// One connection for the life of the process; IBus objects are not to be torn down early.
IBusBus* Bus() {
  // The lambda runs once, so ibus_init always precedes the single ibus_bus_new, and the bus object
  // is never released.
  static IBusBus* bus = [] {
    ibus_init();
    return ibus_bus_new();
  }();
  return bus;
}

class IbusImeControl final : public rtl::ImeControl {
 public:
  Result<std::string> ActivateTavelEngine() override;
  Status RestoreEngine(const std::string& previous) override;
  void ShowMessage(std::string_view title, std::string_view text) override {
    ime::ShowMessage(title, text);
  }
};

Result<std::string> IbusImeControl::ActivateTavelEngine() {
  IBusBus* bus = Bus();
  if (bus == nullptr || !ibus_bus_is_connected(bus)) {
    return Error{"The IBus input method framework is not running, so Tavel cannot type into "
                 "applications. Start it (ibus-daemon) and try again."};
  }
  const gchar* names[] = {kEngineName, nullptr};
  IBusEngineDesc** found = ibus_bus_get_engines_by_names(bus, names);
  // The reply is a NULL-terminated array; the engine counts as installed only if at least one
  // description came back.
  const bool installed = found != nullptr && found[0] != nullptr;
  // Every returned description and then the array itself are released before the result is used.
  for (IBusEngineDesc** d = found; d != nullptr && *d != nullptr; ++d) g_object_unref(*d);
  g_free(found);
  if (!installed) {
    return Error{"The Tavel input method is not installed in IBus (no engine named \"tavel\"). "
                 "Reinstall Tavel and restart IBus."};
  }
  std::string previous;
  if (IBusEngineDesc* current = ibus_bus_get_global_engine(bus)) {
    previous = ibus_engine_desc_get_name(current);
    g_object_unref(current);
  }
  if (previous != kEngineName && !ibus_bus_set_global_engine(bus, kEngineName)) {
    return Error{"IBus refused to switch to the Tavel input method."};
  }
  // An empty result tells RestoreEngine there is nothing to switch back to, so restoring after a
  // no-op activation leaves Tavel on.
  return previous == kEngineName ? std::string() : previous;
}

Status IbusImeControl::RestoreEngine(const std::string& previous) {
  IBusBus* bus = Bus();
  // An empty name or a bus that has gone away is not an error: there is nothing that could be
  // switched back.
  if (previous.empty() || bus == nullptr || !ibus_bus_is_connected(bus)) return Ok();
  if (!ibus_bus_set_global_engine(bus, previous.c_str())) {
    return Error{"IBus could not switch back to the input method \"" + previous + "\"."};
  }
  return Ok();
}

}  // namespace

rtl::ImeControl& IbusControl() {
  static IbusImeControl control;
  return control;
}

}  // namespace tavel::ime
