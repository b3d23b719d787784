// Fcitx5 as the engine library's input-method framework: its controller on the session bus
// switches the session's input method to the Tavel addon and back.
#pragma once

#include "engine/tavrtl/ime_control.h"

namespace tavel::ime {

// Whether Fcitx5 runs in this session (its name is on the session bus).
bool Fcitx5Running();

// The process's Fcitx5 control; calls go out on the session bus as they are made.
rtl::ImeControl& Fcitx5Control();

}  // namespace tavel::ime
