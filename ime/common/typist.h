// One text field's typing as every input method framework sees it: a key goes through the
// engine's key decisions and the delivery plan, and what comes out is handed to the
// framework's input context through TypingOutput. Menu commands and the Tamil mode toggle
// are decided here too, so that the frameworks only translate events and draw.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/tavrtl/host_menu.h"
#include "engine/tavrtl/key_hook.h"
#include "ime/common/delivery.h"
#include "ime/common/services.h"

namespace tavel::ime {

// A key event in the terms both frameworks share: X key symbols and kernel key codes.
struct KeyInput {
  uint32_t keysym = 0;
  uint32_t keycode = 0;  // 0 when the client sends none
  bool keyDown = true;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool super = false;
  char32_t text = 0;  // the character the key types by itself; 0 for none
};

// The framework's input context.
class TypingOutput {
 public:
  virtual ~TypingOutput() = default;
  virtual void Commit(std::u32string_view text) = 0;
  virtual void ShowPreedit(std::u32string_view text) = 0;  // "" hides it
  virtual void DeleteBefore(int count) = 0;
  virtual void SendBackspace() = 0;
  virtual bool SurroundingText() const = 0;
  // Tamil mode, layout or encoding changed: redraw the menu.
  virtual void MenuChanged() = 0;
};

// What belongs to one text field.
struct TypingContext {
  std::unique_ptr<hook::Composer> composer;
  Delivery delivery;
  int lastLayout = -1;
};

class Typist {
 public:
  explicit Typist(const EngineServices& services) : services_(services) {}

  // The field and the application (or context) whose Tamil mode applies from now on.
  void Attach(TypingContext& context, hook::ProcessState& app);
  void FocusIn(TypingOutput& out);
  // Focus loss or reset: the framework commits the shown pre-edit itself; the syllable ends.
  void Drop();
  // The same where the framework does not: the pending text is committed here.
  void Finish(TypingOutput& out);
  void SetPassword(bool password) { password_ = password; }

  // kPass: the application gets the key; kForward: send it on after what was committed.
  KeyRoute Key(const KeyInput& key, TypingOutput& out);
  bool Toggle(TypingOutput& out);
  // A menu item: "mode" or a command identifier in decimal; `checked` is the state a radio
  // item asks for.
  void Activate(std::string_view name, bool checked, TypingOutput& out);
  bool TamilMode() const { return app_ != nullptr && app_->tamilMode; }

 private:
  KeyRoute Pass(const KeyInput& key, uint32_t virtualKey, TypingOutput& out);
  void Apply(const DeliveryPlan& plan, TypingOutput& out);
  void ShowPreedit(std::u32string_view text, TypingOutput& out);
  void FlushPending(TypingOutput& out);
  void RedrawMenu(TypingOutput& out);
  void ShowStatus();

  const EngineServices& services_;
  TypingContext* ctx_ = nullptr;
  hook::ProcessState* app_ = nullptr;
  bool password_ = false;
  bool preeditShown_ = false;
  int shownLayout_ = -1;
  int shownEncoding_ = -1;
};

// How a host-menu item shows: its caption, and whether it is a radio item and checked.
struct MenuEntry {
  std::string_view text;
  bool radio = false;
  bool checked = false;
};
MenuEntry DescribeItem(const menu::MenuItem& item, int layout, int encoding, bool tamilMode);

// Kiosk use: swallow the function keys, the Super keys and Ctrl+Escape everywhere.
void SetTaskKeysDisabled(bool disabled);
bool TaskKeysDisabled();

}  // namespace tavel::ime
