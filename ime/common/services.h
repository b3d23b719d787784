// What an input method needs from the rest of the suite, whichever framework hosts it; the
// engine process (IBus) or the addon (Fcitx5) wires it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tavrtl/host_menu.h"
#include "engine/tavrtl/key_hook.h"

namespace tavel::ime {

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

}  // namespace tavel::ime
