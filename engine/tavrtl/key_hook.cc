/*
 * Decides, for each low-level key event and the window it goes to, whether the key passes through,
 * is eaten, or becomes composed text, and which side effects the caller must carry out.
 * KeyHook::Decide handles dialogs, kiosk function keys, Escape, the F12 and Ctrl+` toggles and
 * Ctrl shortcuts in that order. Plain keys in Tamil mode then go to Compose, which runs the
 * composer and adds the erase and backspace details. Each mode change resets the composer and
 * reloads the Tavel layout, so no half-typed letter carries across it.
 */
#include "engine/tavrtl/key_hook.h"

namespace tavel::hook {
namespace {

bool IsFileOrFontDialog(const WindowContext& window) {
  return window.activeClass == "#32770" &&
         (window.activeTitle == "Open" || window.activeTitle == "Save As" ||
          window.activeTitle == "Font");
}

KeyActions Pass() { return {}; }

KeyActions Eat() {
  KeyActions actions;
  actions.verdict = Verdict::kEat;
  return actions;
}

}  // namespace

// The first class prefix that matches wins; any other class gets the default sequence.
BackspaceSequence BackspaceSequenceFor(std::string_view focusedClass) {
  struct ClassSequence {
    std::string_view prefix;
    BackspaceSequence sequence;
  };
  static constexpr ClassSequence kSequences[] = {
      {"paneClassDC", {2, 2}},
      {"MSWinPub", {1, 1}},
      {"Creative Writer", {1, 0}},
      {"FRAMES2", {1, 0}},
  };
  for (const auto& entry : kSequences) {
    if (focusedClass.starts_with(entry.prefix)) return entry.sequence;
  }
  return {};
}

// Encodings 2 and 6 share a face; any other encoding has no font to switch to.
std::string_view SwitchFontFace(int encoding) {
  switch (encoding) {
    case 1: return "Serenka";
    case 2:
    case 6: return "TSCu_Serenka";
    case 3: return "TAB_Serenka";
    default: return "";
  }
}

bool IsControlPanelField(const WindowContext& window) {
  // A setup field sits either directly in the TTavelSetup window or in a TPanel inside it.
  if (window.focusedParentClass == "TPanel") return window.focusedGrandparentClass == "TTavelSetup";
  return window.focusedParentClass == "TTavelSetup";
}

bool IsSpreadsheetCellEditor(std::string_view focusedClass) {
  return focusedClass.starts_with("EXCEL6") || focusedClass.starts_with("EXCELE") ||
         focusedClass.starts_with("EXCEL<");
}

void KeyHook::SetTamilMode(bool on) {
  if (state_.tamilMode == on) return;
  state_.tamilMode = on;
  composer_.Reset();
  composer_.LoadTavelLayout();
}

bool KeyHook::Toggle() {
  state_.tamilMode = !state_.tamilMode;
  composer_.Reset();
  composer_.LoadTavelLayout();
  return state_.tamilMode;
}

KeyActions KeyHook::Decide(const KeyEvent& key, const WindowContext& window) {
  const uint32_t vk = key.virtualKey;
  // A key-down with hook code 0, the only case the function-key and Escape commands react to.
  const bool removedDown = key.keyDown && key.hookCode == 0;

  // Common dialogs get Latin keys, unless Unicode output works in them.
  if (IsFileOrFontDialog(window) && !(state_.wideMessages && shared_.Encoding() >= 6)) {
    return Pass();
  }

  // In kiosk mode, F1..F8, F11 and F12 turn Tamil mode off, reporting a change only if it was on.
  // F9 or F10 pick layout 1 or 0 and turn Tamil mode on.
  if (state_.kiosk && removedDown) {
    if ((vk >= kVkF1 && vk <= kVkF8) || vk == kVkF11 || vk == kVkF12) {
      KeyActions actions = Pass();
      actions.tamilModeChanged = state_.tamilMode;
      SetTamilMode(false);
      return actions;
    }
    if (vk == kVkF9 || vk == kVkF10) {
      shared_.SetLayout(vk == kVkF9 ? 1 : 0);
      composer_.LoadTavelLayout();
      KeyActions actions = Eat();
      actions.layoutChanged = true;
      actions.tamilModeChanged = !state_.tamilMode;
      SetTamilMode(true);
      return actions;
    }
  }

  if (vk >= kVkF1 && vk <= kVkF10) return Pass();
  if (key.alt) return Pass();

  // The key after Escape, other than another Escape or a Shift, clears the flag and is passed on
  // with a fresh composer.
  if (state_.escapePending && vk != kVkEscape && vk != kVkShift) {
    state_.escapePending = false;
    composer_.Reset();
    return Pass();
  }

  if (vk == kVkEscape && removedDown) {
    state_.escapePending = true;
    composer_.Reset();
    return Pass();
  }

  if (vk == kVkF12 && removedDown) {
    KeyActions actions = Eat();
    if (key.ctrl) {
      actions.switchFont = true;
      state_.fontSwitched = !state_.fontSwitched;
    }
    Toggle();
    actions.tamilModeChanged = true;
    return actions;
  }

  if (key.ctrl) {
    if (vk == kVkBackquote && removedDown) {
      KeyActions actions = Eat();
      if (key.shift) {
        actions.showStatus = true;
      } else {
        Toggle();
        actions.tamilModeChanged = true;
      }
      return actions;
    }
    return Pass();
  }

  // Only non-extended key-downs with hook code 0 or 3, and only in Tamil mode, reach the composer.
  if ((key.hookCode != 0 && key.hookCode != 3) || !state_.tamilMode || key.extended ||
      !key.keyDown) {
    return Pass();
  }
  return Compose(key, window);
}

KeyActions KeyHook::Compose(const KeyEvent& key, const WindowContext& window) {
  // Fields of the setup window always compose in encoding 1.
  const int encoding = IsControlPanelField(window) ? 1 : shared_.Encoding();
  const bool spreadsheet = IsSpreadsheetCellEditor(window.focusedClass);

  // A spreadsheet cell editor echoes the first key after our backspaces; swallow the echo.
  if (spreadsheet && state_.spreadsheetPending &&
      composer_.Translate(key.virtualKey, key.shift) == composer_.PrevKey()) {
    state_.spreadsheetPending = false;
    return Eat();
  }

  const ComposerEdit edit = composer_.Press(key.virtualKey, key.shift, encoding, shared_.Layout());
  if (edit.passThrough) return Pass();

  KeyActions actions = Eat();
  actions.composed = true;
  actions.encoding = encoding;
  actions.text = edit.text;
  actions.replace = edit.replace;
  if (edit.replace && edit.eraseUnits > 0) {
    actions.eraseUnits = edit.eraseUnits;
    actions.backspace = BackspaceSequenceFor(window.focusedClass);
    if (spreadsheet) state_.spreadsheetPending = true;
  }
  return actions;
}

}  // namespace tavel::hook
