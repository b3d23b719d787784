#include "platform/playback/playback.h"

#include <stdlib.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/bus/bus.h"

// Xlib defines Status as a macro; ours is tavel::Status.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Status

namespace tavel::platform {
namespace {

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

KeySym KeySymForVirtualKey(uint16_t vk) {
  if (vk >= 0x30 && vk <= 0x39) return XK_0 + (vk - 0x30);
  if (vk >= 0x41 && vk <= 0x5A) return XK_a + (vk - 0x41);  // the letter key, unshifted
  if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);
  if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
  switch (vk) {
    case 0x08: return XK_BackSpace;
    case 0x09: return XK_Tab;
    case 0x0C: return XK_Clear;
    case 0x0D: return XK_Return;
    case 0x10: return XK_Shift_L;
    case 0x11: return XK_Control_L;
    case 0x12: return XK_Alt_L;
    case 0x13: return XK_Pause;
    case 0x14: return XK_Caps_Lock;
    case 0x1B: return XK_Escape;
    case 0x20: return XK_space;
    case 0x21: return XK_Prior;
    case 0x22: return XK_Next;
    case 0x23: return XK_End;
    case 0x24: return XK_Home;
    case 0x25: return XK_Left;
    case 0x26: return XK_Up;
    case 0x27: return XK_Right;
    case 0x28: return XK_Down;
    case 0x2C: return XK_Print;
    case 0x2D: return XK_Insert;
    case 0x2E: return XK_Delete;
    case 0x2F: return XK_Help;
    case 0x5B: return XK_Super_L;
    case 0x5C: return XK_Super_R;
    case 0x5D: return XK_Menu;
    case 0x6A: return XK_KP_Multiply;
    case 0x6B: return XK_KP_Add;
    case 0x6D: return XK_KP_Subtract;
    case 0x6E: return XK_KP_Decimal;
    case 0x6F: return XK_KP_Divide;
    case 0x90: return XK_Num_Lock;
    case 0x91: return XK_Scroll_Lock;
    default: return NoSymbol;
  }
}

KeySym KeySymForCharacter(char32_t c) {
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return c;  // Latin-1 keysyms
  if (c == '\n' || c == '\r') return XK_Return;
  if (c == '\t') return XK_Tab;
  if (c == '\b') return XK_BackSpace;
  if (c > 0xFF && c <= 0x10FFFF) return 0x01000000 | c;
  return NoSymbol;
}

// One step of playback, resolved before anything is played.
struct Step {
  KeyEvent::Kind kind;
  KeyCode keycode = 0;
  int modifier = -1;  // 0 Shift, 1 Ctrl, 2 Alt for modifier toggles
  bool add_shift = false;
};

std::string Describe(const KeyEvent& e) {
  char text[48];
  if (e.virtual_key != 0) {
    std::snprintf(text, sizeof text, "virtual key %02X", e.virtual_key);
  } else {
    std::snprintf(text, sizeof text, "the character U+%04X", static_cast<unsigned>(e.character));
  }
  return text;
}

Result<std::vector<Step>> Resolve(Display* display, std::span<const KeyEvent> events) {
  std::vector<Step> steps;
  steps.reserve(events.size());
  for (const KeyEvent& e : events) {
    Step step{e.kind};
    if (e.kind == KeyEvent::Kind::kQueueSync) {
      steps.push_back(step);
      continue;
    }
    if (e.kind == KeyEvent::Kind::kModifier) {
      if (e.virtual_key < kVirtualKeyShift || e.virtual_key > kVirtualKeyAlt) {
        return Error{"Not a modifier key: " + Describe(e)};
      }
      step.modifier = e.virtual_key - kVirtualKeyShift;
    }
    KeySym sym = e.virtual_key != 0 ? KeySymForVirtualKey(e.virtual_key)
                                    : KeySymForCharacter(e.character);
    step.keycode = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (step.keycode == 0) return Error{"No key of the keyboard gives " + Describe(e)};
    if (e.virtual_key == 0) {
      // The character's level on its key: level 2 needs Shift; others are not reachable.
      if (XkbKeycodeToKeysym(display, step.keycode, 0, 0) == sym) {
        step.add_shift = false;
      } else if (XkbKeycodeToKeysym(display, step.keycode, 0, 1) == sym) {
        step.add_shift = true;
      } else {
        return Error{"No key of the keyboard gives " + Describe(e)};
      }
    }
    steps.push_back(step);
  }
  return steps;
}

// Releases Shift, Ctrl and Alt keys that are down, so that they do not change the keys
// played; the user's hands may still be on them when a menu command starts playback.
void ReleaseHeldModifiers(Display* display) {
  char keys[32];
  XQueryKeymap(display, keys);
  for (KeySym sym : {XK_Shift_L, XK_Shift_R, XK_Control_L, XK_Control_R, XK_Alt_L, XK_Alt_R,
                     XK_Meta_L, XK_Meta_R, XK_ISO_Level3_Shift}) {
    KeyCode code = XKeysymToKeycode(display, sym);
    if (code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0) {
      XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
  }
}

}  // namespace

Status PlayKeyEvents(std::span<const KeyEvent> events, std::string_view notify_class) {
  if (events.size() > kMaxKeyEvents) {
    return Error{"More than " + std::to_string(kMaxKeyEvents) + " keystrokes to play"};
  }
  const char* name = getenv("DISPLAY");
  DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) {
    return Error{std::string("Keystrokes cannot be played: no X11 display") +
                 (name != nullptr && *name != '\0' ? std::string(" at \"") + name + "\""
                                                   : std::string(" (DISPLAY is not set)"))};
  }
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display.get(), &event_base, &error_base, &major, &minor)) {
    return Error{"Keystrokes cannot be played: the X server has no XTEST extension"};
  }
  auto steps = Resolve(display.get(), events);
  if (!steps) return steps.error();

  Display* d = display.get();
  XTestGrabControl(d, True);  // keep playing even while another client grabs the server
  ReleaseHeldModifiers(d);
  const unsigned num_lock = XkbKeysymToModifiers(d, XK_Num_Lock);
  const unsigned locks = LockMask | num_lock;
  XkbStateRec state{};
  XkbGetState(d, XkbUseCoreKbd, &state);
  const unsigned saved_locks = state.locked_mods & locks;
  if (saved_locks != 0) XkbLockModifiers(d, XkbUseCoreKbd, locks, 0);

  const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
  std::array<bool, 3> held{};
  std::array<KeyCode, 3> held_code{};
  for (const Step& step : *steps) {
    switch (step.kind) {
      case KeyEvent::Kind::kQueueSync:
        XSync(d, False);
        break;
      case KeyEvent::Kind::kModifier: {
        bool& down = held[static_cast<size_t>(step.modifier)];
        down = !down;
        held_code[static_cast<size_t>(step.modifier)] = step.keycode;
        XTestFakeKeyEvent(d, step.keycode, down ? True : False, CurrentTime);
        break;
      }
      case KeyEvent::Kind::kKey: {
        const bool wrap = step.add_shift && !held[0] && shift != 0;
        if (wrap) XTestFakeKeyEvent(d, shift, True, CurrentTime);
        XTestFakeKeyEvent(d, step.keycode, True, CurrentTime);
        XTestFakeKeyEvent(d, step.keycode, False, CurrentTime);
        if (wrap) XTestFakeKeyEvent(d, shift, False, CurrentTime);
        break;
      }
    }
  }
  // A script that leaves a modifier down must not leave the keyboard stuck.
  for (size_t i = 0; i < held.size(); ++i) {
    if (held[i]) XTestFakeKeyEvent(d, held_code[i], False, CurrentTime);
  }
  if (saved_locks != 0) XkbLockModifiers(d, XkbUseCoreKbd, locks, saved_locks);
  XTestGrabControl(d, False);
  XSync(d, False);
  if (!notify_class.empty()) {
    PostMessage(notify_class, kCommandMessage, kPlaybackDoneCommand, 0);
  }
  return Ok();
}

}  // namespace tavel::platform
