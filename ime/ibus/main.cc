// ibus-engine-tavel: the Tavel input method. Started by IBus from its component file
// ("--ibus"), or registering itself with a running IBus ("--register", used by the tests).
#include <ibus.h>

#include <cstdio>
#include <cstring>

#include "ime/common/notify.h"
#include "ime/common/suite.h"
#include "ime/ibus/control.h"
#include "ime/ibus/engine.h"
#include "platform/bus/bus.h"
#include "platform/shared_block/shared_block.h"

namespace {

// Builds the component that the "--register" path hands to IBus, with one engine named kEngineName
// on the US layout, and exec as the command IBus keeps for starting it.
IBusComponent* NewComponent(const char* exec) {
  IBusComponent* component =
      ibus_component_new("org.freedesktop.IBus.Tavel", "Tavel Tamil input method", "0.1.0",
                         "GPL", "Tavel", "", exec, "tavel");
  IBusEngineDesc* desc = ibus_engine_desc_new_varargs(
      "name", tavel::ime::kEngineName, "longname", "Tavel Tamil", "description",
      "Tamil in every application from a Latin keyboard", "language", "ta", "license", "GPL",
      "author", "Tavel", "icon", "", "layout", "us", "symbol", "த", "rank", 0, nullptr);
  ibus_component_add_engine(component, desc);
  return component;
}

}  // namespace

int main(int argc, char** argv) {
  bool launchedByIbus = false;
  // "--ibus" counts in any position; other arguments are ignored.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ibus") == 0) launchedByIbus = true;
  }
  ibus_init();
  IBusBus* bus = ibus_bus_new();
  // Without a connection nothing can be registered, so the program exits with status 1 before
  // installing anything.
  if (!ibus_bus_is_connected(bus)) {
    std::fprintf(stderr, "ibus-engine-tavel: cannot connect to IBus\n");
    return 1;
  }
  // When IBus goes away the main loop ends and main returns 0.
  g_signal_connect(bus, "disconnected", G_CALLBACK(ibus_quit), nullptr);
  tavel::rtl::InstallImeControl(&tavel::ime::IbusControl());

  auto services = tavel::ime::SuiteServices();
  // The engine cannot run without the suite's services; the error is shown to the user and the
  // program exits with 1.
  if (!services) {
    tavel::ime::ShowMessage(tavel::platform::kSharedBlockErrorTitle, services.error().message);
    return 1;
  }
  tavel::ime::InstallEngine(bus, services.value(), tavel::ime::kEngineName);

  // The library in other programs asks here for the focused application's Tamil mode.
  auto window = tavel::ime::RegisterImeClass({tavel::ime::FocusedTamilMode, tavel::ime::ToggleFocused});
  // A failed registration is only reported on standard error; startup continues.
  if (!window) std::fprintf(stderr, "ibus-engine-tavel: %s\n", window.error().message.c_str());

  // When IBus started the program from its component file, it already knows the component, so only
  // the bus name is claimed.
  if (launchedByIbus) {
    ibus_bus_request_name(bus, "org.freedesktop.IBus.Tavel", 0);
  } else {
    ibus_bus_register_component(bus, NewComponent(argv[0]));
  }
  // Tells whoever started the program that setup is done, just before the main loop blocks.
  std::printf("ready\n");
  std::fflush(stdout);
  ibus_main();
  return 0;
}
