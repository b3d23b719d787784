// IBus as the engine library's input-method framework: switching the session's input method
// to the Tavel engine and back, and showing messages to the user.
#pragma once

#include <string_view>

#include "engine/tavrtl/ime_control.h"

namespace tavel::ime {

inline constexpr char kEngineName[] = "tavel";

// The process's IBus control, connected on first use.
rtl::ImeControl& IbusControl();

}  // namespace tavel::ime
