// Reduces a key event of the input method to the virtual key of the United States layout
// by the key's physical position, so that the layout the desktop uses never changes what a
// key types.
#pragma once

#include <cstdint>

namespace tavel::ime {

struct VirtualKey {
  uint32_t code = 0;  // 0: a key the engine does not know
  bool extended = false;
};

// From the kernel's key code (the input method's hardware key code).
VirtualKey VirtualKeyFromKeycode(uint32_t keycode);

// For clients that send no hardware key code: the key symbol's position on a US keyboard.
VirtualKey VirtualKeyFromKeysym(uint32_t keysym);

// Both: the key code when it is known, else the key symbol.
VirtualKey ReduceKey(uint32_t keysym, uint32_t keycode);

// Whether the key only modifies others (Shift, Ctrl, Alt, Super, Caps Lock ...); passing
// such a key on never needs the pending text committed first.
bool IsModifierKey(uint32_t virtualKey);

}  // namespace tavel::ime
