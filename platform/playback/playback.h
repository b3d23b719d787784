// Keystroke playback: makes the focused application of the desktop receive a sequence of
// keys as if typed (on X11 through the XTEST extension). The control panel uses it to
// make the foreground application copy ("^c") and paste ("^v") and is told by the command
// 9019 when the keys have been delivered.
//
// The queue is what a keystroke script ("^c{QueueSync}", "+(ab)", "{BS 3}" ...) becomes
// once parsed: modifier toggles, keys and synchronisation points.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "tavel/result.h"

namespace tavel::platform {

// Virtual-key numbers of the script language (hexadecimal in the scripts).
inline constexpr uint16_t kVirtualKeyShift = 0x10;
inline constexpr uint16_t kVirtualKeyControl = 0x11;
inline constexpr uint16_t kVirtualKeyAlt = 0x12;

inline constexpr size_t kMaxKeyEvents = 1024;
// Posted as a command message to the caller's window class when playback is complete.
inline constexpr uint16_t kPlaybackDoneCommand = 9019;

struct KeyEvent {
  enum class Kind : uint8_t {
    kModifier,   // Shift, Ctrl or Alt (virtual_key 0x10..0x12): toggles it, down or up
    kKey,        // a key: pressed and released, with the modifiers held at that time
    kQueueSync,  // everything before it is delivered before anything after it
  };
  Kind kind = Kind::kKey;
  // The key by virtual-key number: 0x08 Backspace, 0x09 Tab, 0x0D Enter, 0x1B Escape,
  // 0x21..0x28 page and arrow keys, 0x2D Insert, 0x2E Delete, 0x30..0x39 and 0x41..0x5A
  // the digit and letter keys, 0x70..0x87 F1..F24, 0x14 Caps Lock, 0x90 Num Lock ...
  uint16_t virtual_key = 0;
  // Used when virtual_key is 0: the key that types this character on the current
  // keyboard layout, with Shift around it when the layout needs Shift.
  char32_t character = 0;

  static KeyEvent Modifier(uint16_t vk) { return {Kind::kModifier, vk, 0}; }
  static KeyEvent Key(uint16_t vk) { return {Kind::kKey, vk, 0}; }
  static KeyEvent Character(char32_t c) { return {Kind::kKey, 0, c}; }
  static KeyEvent QueueSync() { return {Kind::kQueueSync, 0, 0}; }
};

// Plays the events into the focused window. Before the first key it releases held Shift,
// Ctrl and Alt keys and switches Caps Lock and Num Lock off (their lock state is given
// back afterwards); a modifier still down at the end is released. When notify_class is
// not empty, the command 9019 is then posted to that window class (platform/bus).
// Nothing is played when an event names no key of the keyboard, when there are more than
// kMaxKeyEvents events, or when no X11 display can be opened; the error says which.
Status PlayKeyEvents(std::span<const KeyEvent> events, std::string_view notify_class);

}  // namespace tavel::platform
