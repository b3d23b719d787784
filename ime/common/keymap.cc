#include "ime/common/keymap.h"

#include <array>

namespace tavel::ime {
namespace {

struct Entry {
  uint8_t code;
  bool extended;
};

// Linux input key codes 0..127 to Windows virtual keys of the US layout.
constexpr std::array<Entry, 128> BuildKeycodeTable() {
  std::array<Entry, 128> t{};
  auto set = [&t](int keycode, int vk, bool extended = false) {
    t[keycode] = {static_cast<uint8_t>(vk), extended};
  };
  set(1, 0x1B);  // Escape
  const char digits[] = "1234567890";
  for (int i = 0; i < 10; ++i) set(2 + i, digits[i]);
  set(12, 0xBD);  // minus
  set(13, 0xBB);  // equal
  set(14, 0x08);  // BackSpace
  set(15, 0x09);  // Tab
  const char row1[] = "QWERTYUIOP";
  for (int i = 0; i < 10; ++i) set(16 + i, row1[i]);
  set(26, 0xDB);
  set(27, 0xDD);
  set(28, 0x0D);  // Return
  set(29, 0x11);  // left Ctrl
  const char row2[] = "ASDFGHJKL";
  for (int i = 0; i < 9; ++i) set(30 + i, row2[i]);
  set(39, 0xBA);
  set(40, 0xDE);
  set(41, 0xC0);  // grave
  set(42, 0x10);  // left Shift
  set(43, 0xDC);
  const char row3[] = "ZXCVBNM";
  for (int i = 0; i < 7; ++i) set(44 + i, row3[i]);
  set(51, 0xBC);
  set(52, 0xBE);
  set(53, 0xBF);
  set(54, 0x10);  // right Shift
  set(55, 0x6A);  // keypad *
  set(56, 0x12);  // left Alt
  set(57, 0x20);  // space
  set(58, 0x14);  // Caps Lock
  for (int i = 0; i < 10; ++i) set(59 + i, 0x70 + i);  // F1..F10
  set(69, 0x90, true);  // Num Lock
  set(70, 0x91);        // Scroll Lock
  const int keypad[] = {0x67, 0x68, 0x69, 0x6D, 0x64, 0x65, 0x66, 0x6B, 0x61, 0x62, 0x63, 0x60, 0x6E};
  for (int i = 0; i < 13; ++i) set(71 + i, keypad[i]);  // keypad 7 .. keypad .
  set(86, 0xE2);  // the extra key of European keyboards
  set(87, 0x7A);  // F11
  set(88, 0x7B);  // F12
  set(96, 0x0D, true);  // keypad Enter
  set(97, 0x11, true);  // right Ctrl
  set(98, 0x6F, true);  // keypad /
  set(99, 0x2C, true);  // Print Screen
  set(100, 0x12, true);  // right Alt
  set(102, 0x24, true);  // Home
  set(103, 0x26, true);  // Up
  set(104, 0x21, true);  // Page Up
  set(105, 0x25, true);  // Left
  set(106, 0x27, true);  // Right
  set(107, 0x23, true);  // End
  set(108, 0x28, true);  // Down
  set(109, 0x22, true);  // Page Down
  set(110, 0x2D, true);  // Insert
  set(111, 0x2E, true);  // Delete
  set(119, 0x13);        // Pause
  set(125, 0x5B, true);  // left Super
  set(126, 0x5C, true);  // right Super
  set(127, 0x5D, true);  // Menu
  return t;
}

constexpr std::array<Entry, 128> kKeycodes = BuildKeycodeTable();

// Printable ASCII key symbols and the US key that types them.
constexpr std::array<uint8_t, 128> BuildAsciiTable() {
  std::array<uint8_t, 128> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<uint8_t>(c - 32);
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<uint8_t>(c);
  for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<uint8_t>(c);
  const char shifted[] = ")!@#$%^&*(";
  for (int i = 0; i < 10; ++i) t[static_cast<unsigned char>(shifted[i])] = static_cast<uint8_t>('0' + i);
  const struct {
    char plain, shift;
    uint8_t vk;
  } pairs[] = {{'`', '~', 0xC0}, {'-', '_', 0xBD}, {'=', '+', 0xBB}, {'[', '{', 0xDB},
               {']', '}', 0xDD}, {';', ':', 0xBA}, {'\'', '"', 0xDE}, {',', '<', 0xBC},
               {'.', '>', 0xBE}, {'/', '?', 0xBF}, {'\\', '|', 0xDC}};
  for (const auto& p : pairs) {
    t[static_cast<unsigned char>(p.plain)] = p.vk;
    t[static_cast<unsigned char>(p.shift)] = p.vk;
  }
  t[' '] = 0x20;
  return t;
}

constexpr std::array<uint8_t, 128> kAscii = BuildAsciiTable();

}  // namespace

VirtualKey VirtualKeyFromKeycode(uint32_t keycode) {
  if (keycode >= kKeycodes.size()) return {};
  return {kKeycodes[keycode].code, kKeycodes[keycode].extended};
}

VirtualKey VirtualKeyFromKeysym(uint32_t keysym) {
  if (keysym < kAscii.size()) return {kAscii[keysym], false};
  switch (keysym) {
    case 0xFF08: return {0x08, false};  // BackSpace
    case 0xFF09: return {0x09, false};  // Tab
    case 0xFF0D: return {0x0D, false};  // Return
    case 0xFF1B: return {0x1B, false};  // Escape
    case 0xFFE1:
    case 0xFFE2: return {0x10, false};  // Shift
    case 0xFFE3: return {0x11, false};
    case 0xFFE4: return {0x11, true};
    case 0xFFE9: return {0x12, false};
    case 0xFFEA: return {0x12, true};
    case 0xFF50: return {0x24, true};  // Home
    case 0xFF51: return {0x25, true};  // arrows
    case 0xFF52: return {0x26, true};
    case 0xFF53: return {0x27, true};
    case 0xFF54: return {0x28, true};
    case 0xFF55: return {0x21, true};
    case 0xFF56: return {0x22, true};
    case 0xFF57: return {0x23, true};
    case 0xFFFF: return {0x2E, true};  // Delete
    default: break;
  }
  if (keysym >= 0xFFBE && keysym <= 0xFFD5) return {0x70 + (keysym - 0xFFBE), false};  // F1..F24
  return {};
}

VirtualKey ReduceKey(uint32_t keysym, uint32_t keycode) {
  const VirtualKey byPosition = VirtualKeyFromKeycode(keycode);
  if (byPosition.code != 0) return byPosition;
  return VirtualKeyFromKeysym(keysym);
}

bool IsModifierKey(uint32_t virtualKey) {
  switch (virtualKey) {
    case 0x10:  // Shift
    case 0x11:  // Ctrl
    case 0x12:  // Alt
    case 0x14:  // Caps Lock
    case 0x5B:  // Super
    case 0x5C:
    case 0x90:  // Num Lock
    case 0x91:  // Scroll Lock
      return true;
    default:
      return false;
  }
}

}  // namespace tavel::ime
