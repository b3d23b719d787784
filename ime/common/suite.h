// The suite behind an input method, the same under every framework: the shared block, the
// composer, the control panel on the bus, desktop notifications, and the window class on
// which libtavrtl asks the input method for the focused application's Tamil mode.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "ime/common/services.h"
#include "platform/bus/bus.h"
#include "tavel/result.h"

namespace tavel::ime {

// Opens the shared block (once per process) and wires the services to it.
Result<EngineServices> SuiteServices();

// What the library's messages ask of the framework's engine.
struct FocusQueries {
  std::function<bool()> tamilMode;  // of the focused application; false when none
  std::function<bool()> toggle;     // answers the new mode
};
// Registers the input method's window class; its messages are answered in the thread's
// GLib main context.
Result<std::unique_ptr<platform::WindowClass>> RegisterImeClass(FocusQueries queries);

}  // namespace tavel::ime
