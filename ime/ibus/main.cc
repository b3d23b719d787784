// ibus-engine-tavel: the Tavel input method. Started by IBus from its component file
// ("--ibus"), or registering itself with a running IBus ("--register", used by the tests).
#include <ibus.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/charset.h"
#include "engine/tavrtl/composer_adapter.h"
#include "engine/tavrtl/ime_link.h"
#include "engine/tavrtl/runtime.h"
#include "engine/tavrtl/settings.h"
#include "ime/ibus/control.h"
#include "ime/ibus/engine.h"
#include "platform/bus/bus.h"
#include "tavel/cp1252.h"

namespace {

// 8-bit encodings reach Unicode applications as the Windows-1252 characters of their bytes.
std::u32string ToText(std::u16string_view units, int encoding) {
  std::u32string text;
  for (char16_t unit : units) {
    text += tavel::engine::IsUnicodeEncoding(encoding)
                ? static_cast<char32_t>(unit)
                : tavel::Cp1252ToUnicode(static_cast<unsigned char>(unit & 0xFF));
  }
  return text;
}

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
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ibus") == 0) launchedByIbus = true;
  }
  ibus_init();
  IBusBus* bus = ibus_bus_new();
  if (!ibus_bus_is_connected(bus)) {
    std::fprintf(stderr, "ibus-engine-tavel: cannot connect to IBus\n");
    return 1;
  }
  g_signal_connect(bus, "disconnected", G_CALLBACK(ibus_quit), nullptr);
  tavel::rtl::InstallImeControl(&tavel::ime::IbusControl());

  auto shared = tavel::rtl::SharedState::Open(tavel::rtl::NotifyChange);
  if (!shared) {
    tavel::ime::ShowMessage(tavel::platform::kSharedBlockErrorTitle, shared.error().message);
    return 1;
  }
  static std::optional<tavel::rtl::SharedState> state;
  state.emplace(std::move(shared.value()));

  tavel::ime::EngineServices services;
  services.shared = &*state;
  services.newComposer = tavel::rtl::NewComposer;
  services.toText = ToText;
  services.layoutName = tavel::engine::LayoutName;
  services.encodingName = tavel::engine::EncodingName;
  services.setLayout = [](int layout) { state->SetLayout(layout); };
  services.setEncoding = [](int encoding) { state->SetEncoding(encoding); };
  services.sendToHost = [](int id) {
    tavel::rtl::Runtime::Get().SendToHost("SEND", tavel::platform::kCommandMessage, id, 0);
  };
  services.insertItems = tavel::rtl::ReadInsertMenu;
  services.notify = tavel::ime::ShowMessage;
  services.kiosk = tavel::rtl::KioskMode();
  tavel::ime::InstallEngine(bus, services, tavel::ime::kEngineName);

  // The library in other programs asks here for the focused application's Tamil mode.
  const uint32_t toggle = tavel::platform::RegisterWindowMessage(tavel::rtl::kToggleMessage);
  const uint32_t query = tavel::platform::RegisterWindowMessage(tavel::rtl::kQueryMessage);
  const uint32_t taskKeys = tavel::platform::RegisterWindowMessage(tavel::rtl::kTaskKeysMessage);
  auto window = tavel::platform::WindowClass::Register(
      tavel::rtl::kImeClass, [=](uint32_t message, uint64_t wparam, int64_t) -> int64_t {
        if (message == toggle) return tavel::ime::ToggleFocused() ? 2 : 1;
        if (message == query) return tavel::ime::FocusedTamilMode() ? 2 : 1;
        if (message == taskKeys) {
          if (wparam <= 1) tavel::ime::SetTaskKeysDisabled(wparam == 1);
          return tavel::ime::TaskKeysDisabled() ? 2 : 1;
        }
        return 0;
      });
  if (!window) std::fprintf(stderr, "ibus-engine-tavel: %s\n", window.error().message.c_str());

  if (launchedByIbus) {
    ibus_bus_request_name(bus, "org.freedesktop.IBus.Tavel", 0);
  } else {
    ibus_bus_register_component(bus, NewComponent(argv[0]));
  }
  std::printf("ready\n");
  std::fflush(stdout);
  ibus_main();
  return 0;
}
