// The engine's composer behind the key decisions' composer interface, with the Tavel
// layout loaded from the user's settings.
#pragma once

#include <memory>

#include "engine/tavrtl/key_hook.h"

namespace tavel::rtl {

std::unique_ptr<hook::Composer> NewComposer();

}  // namespace tavel::rtl
