// The Tavel IBus engine: one engine object per input context, Tamil mode per application
// (by the client name IBus reports), layout and encoding from the shared block.
#pragma once

#include <ibus.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tavrtl/host_menu.h"
#include "engine/tavrtl/key_hook.h"

namespace tavel::ime {

// What the engine needs from the rest of the suite; the process's main wires it.
struct EngineServices {
  hook::SharedSettings* shared = nullptr;
  std::function<std::unique_ptr<hook::Composer>()> newComposer;
  // The Unicode characters an application receives for composed bytes.
  std::function<std::u32string(std::u16string_view units, int encoding)> toText;
  std::function<std::string_view(int)> layoutName;
  std::function<std::string_view(int)> encodingName;
  // SetKbdType / SetCharSet: store in the shared block and notify.
  std::function<void(int)> setLayout;
  std::function<void(int)> setEncoding;
  // Menu commands for the control panel.
  std::function<void(int id)> sendToHost;
  std::function<std::vector<menu::InsertItem>()> insertItems;
  // A message box: a desktop notification.
  std::function<void(std::string_view title, std::string_view text)> notify;
  bool kiosk = false;
};

// Registers the engine type with the factory of `bus` under `engineName`.
void InstallEngine(IBusBus* bus, const EngineServices& services, const char* engineName);

// Tamil mode of the application whose input context has the focus (the calling program
// when it asks through the library), and its toggle. Answers false when nothing has focus.
bool FocusedTamilMode();
bool ToggleFocused();

// Kiosk use: swallow the function keys, the Super keys and Ctrl+Escape everywhere.
void SetTaskKeysDisabled(bool disabled);
bool TaskKeysDisabled();

}  // namespace tavel::ime
