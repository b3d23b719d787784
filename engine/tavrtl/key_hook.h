// The keyboard engine's per-key decisions: which key events are composed, which pass to
// the application untouched, and which the engine swallows. Pure: the platform adapter
// feeds it key events and what it knows of the focused window, and carries out the
// actions it answers with.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavel::hook {

// Virtual-key codes of the United States layout that the decisions name.
inline constexpr uint32_t kVkBack = 0x08;
inline constexpr uint32_t kVkShift = 0x10;
inline constexpr uint32_t kVkControl = 0x11;
inline constexpr uint32_t kVkMenu = 0x12;  // Alt
inline constexpr uint32_t kVkEscape = 0x1B;
inline constexpr uint32_t kVkF1 = 0x70;
inline constexpr uint32_t kVkF8 = 0x77;
inline constexpr uint32_t kVkF9 = 0x78;
inline constexpr uint32_t kVkF10 = 0x79;
inline constexpr uint32_t kVkF11 = 0x7A;
inline constexpr uint32_t kVkF12 = 0x7B;
inline constexpr uint32_t kVkBackquote = 0xC0;

struct KeyEvent {
  uint32_t virtualKey = 0;
  bool keyDown = true;
  int hookCode = 0;  // 0 a removed key message, 3 one only peeked at
  bool extended = false;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// What the platform knows of the windows involved; empty where it knows nothing (an
// input method on Linux knows no window classes, so every class rule simply never fires).
struct WindowContext {
  std::string_view activeClass;
  std::string_view activeTitle;
  std::string_view focusedClass;
  std::string_view focusedParentClass;
  std::string_view focusedGrandparentClass;
};

// One answer of the composer: output units (byte values for the 8-bit encodings, UTF-16
// for the Unicode ones). The text stays valid until the composer's next call.
struct ComposerEdit {
  bool passThrough = true;
  bool replace = false;
  int eraseUnits = 0;  // already resolved: the units to erase when `replace` is set
  std::u16string_view text;
};

// The typing state of one input context: each application, and each field in it, types
// with its own.
class Composer {
 public:
  virtual ~Composer() = default;
  virtual ComposerEdit Press(uint32_t virtualKey, bool shift, int encoding, int layout) = 0;
  virtual void Reset() = 0;
  virtual void LoadTavelLayout() = 0;
  // The key character of the previous press (or its raw virtual key when it was passed).
  virtual uint16_t PrevKey() const = 0;
  // The key character the fixed United States layout gives a key; 0 for Shift.
  virtual uint16_t Translate(uint32_t virtualKey, bool shift) const = 0;
};

// Layout and encoding shared by every process.
class SharedSettings {
 public:
  virtual ~SharedSettings() = default;
  virtual int Layout() const = 0;
  virtual int Encoding() const = 0;
  // The kiosk keys change the shared layout the way SetKbdType does (store and notify).
  virtual void SetLayout(int layout) = 0;
};

struct ProcessState {
  bool tamilMode = false;
  bool escapePending = false;
  bool fontSwitched = false;
  bool spreadsheetPending = false;
  bool kiosk = false;
  bool wideMessages = true;  // Unicode output works everywhere
};

// Extra key messages that a few window classes need around each Backspace.
struct BackspaceSequence {
  uint8_t postDownBefore = 0;
  uint8_t postUpAfter = 0;
  bool operator==(const BackspaceSequence&) const = default;
};
BackspaceSequence BackspaceSequenceFor(std::string_view focusedClass);

enum class Verdict : uint8_t { kPass, kEat };

struct KeyActions {
  Verdict verdict = Verdict::kPass;
  bool tamilModeChanged = false;  // by F12, Ctrl+backquote or a kiosk key
  bool showStatus = false;        // Ctrl+Shift+backquote
  bool switchFont = false;        // Ctrl+F12: swap the focused control's font (state flipped)
  bool layoutChanged = false;     // a kiosk key set the shared layout
  bool composed = false;          // erase/insert below apply
  bool replace = false;           // the edit rewrites earlier output (eraseUnits may be 0)
  int eraseUnits = 0;
  BackspaceSequence backspace;
  std::u16string_view text;  // units in `encoding`; valid until the next decision
  int encoding = 0;
};

// The face that Ctrl+F12 puts into the focused control for an encoding ("" when none).
std::string_view SwitchFontFace(int encoding);

class KeyHook {
 public:
  KeyHook(Composer& composer, SharedSettings& shared, ProcessState& state)
      : composer_(composer), shared_(shared), state_(state) {}

  KeyActions Decide(const KeyEvent& key, const WindowContext& window);

  // toggleKB: inverts Tamil mode, starts the composer afresh and reloads the Tavel layout.
  bool Toggle();
  void SetTamilMode(bool on);
  bool TamilMode() const { return state_.tamilMode; }

 private:
  KeyActions Compose(const KeyEvent& key, const WindowContext& window);

  Composer& composer_;
  SharedSettings& shared_;
  ProcessState& state_;
};

// Whether the focused window belongs to the control panel, whose own fields are always
// typed in the Tavel encoding.
bool IsControlPanelField(const WindowContext& window);
bool IsSpreadsheetCellEditor(std::string_view focusedClass);

}  // namespace tavel::hook
