/*
 * Runs one text field's typing for any framework. Key reduces the event to a US-position virtual
 * key, lets the engine's KeyHook decide on it, and turns the decision into a delivery plan that
 * Apply replays on the framework's TypingOutput as commits, erasures and pre-edit. Attach must
 * come first, because the other calls read the context it stores. The Typist also remembers the
 * layout and encoding the menu shows and redraws the menu when the shared block changes, while a
 * process-wide flag swallows task keys.
 */
#include "ime/common/typist.h"

#include <atomic>

#include "ime/common/keymap.h"

namespace tavel::ime {
namespace {

// Set by the library's messages, which a framework may answer in a thread of its own.
std::atomic<bool> g_taskKeysDisabled{false};

bool IsTaskKey(uint32_t vk, bool ctrl) {
  // In the keymap 0x70 is F1 and 0x7B is F12, so the range covers 24 function keys; 0x5B and 0x5C
  // are the Super keys, and Escape (0x1B) counts only with Ctrl.
  return (vk >= 0x70 && vk <= 0x87) || vk == 0x5B || vk == 0x5C || (ctrl && vk == 0x1B);
}

}  // namespace

void Typist::Attach(TypingContext& context, hook::ProcessState& app) {
  // A context keeps its composer across attachments; one is made only the first time.
  if (!context.composer) context.composer = services_.newComposer();
  ctx_ = &context;
  app_ = &app;
}

void Typist::FocusIn(TypingOutput& out) {
  preeditShown_ = false;
  RedrawMenu(out);
}

void Typist::Drop() {
  if (ctx_ == nullptr) return;
  // The flushed text is discarded, because the framework commits the shown pre-edit itself.
  ctx_->delivery.Flush();
  ctx_->composer->Reset();
  preeditShown_ = false;
}

void Typist::Finish(TypingOutput& out) {
  if (ctx_ == nullptr) return;
  FlushPending(out);
  ctx_->composer->Reset();
}

KeyRoute Typist::Key(const KeyInput& key, TypingOutput& out) {
  const VirtualKey vk = ReduceKey(key.keysym, key.keycode);
  // Task keys are swallowed before anything else, password fields included.
  if (g_taskKeysDisabled && IsTaskKey(vk.code, key.ctrl)) return KeyRoute::kTaken;
  // Another process may have changed the layout; its user keys apply from now on.
  if (const int layout = services_.shared->Layout(); layout != ctx_->lastLayout) {
    ctx_->lastLayout = layout;
    // A new context's lastLayout of -1 makes its first key load the layout's user keys.
    ctx_->composer->LoadTavelLayout();
  }
  // Keep the menu's radio checks in step with changes made elsewhere.
  if (services_.shared->Layout() != shownLayout_ || services_.shared->Encoding() != shownEncoding_) {
    RedrawMenu(out);
  }
  // Password fields, keys with no US position (code 0) and keys with Super held skip the engine
  // but still go through delivery, so they stay behind any pending text.
  if (password_ || vk.code == 0 || key.super) return Pass(key, vk.code, out);

  hook::KeyEvent event;
  event.virtualKey = vk.code;
  event.keyDown = key.keyDown;
  event.extended = vk.extended;
  event.shift = key.shift;
  event.ctrl = key.ctrl;
  event.alt = key.alt;
  hook::KeyHook hook(*ctx_->composer, *services_.shared, *app_);
  const hook::KeyActions actions = hook.Decide(event, {});
  if (actions.tamilModeChanged || actions.layoutChanged) {
    // Text composed under the old mode or layout is committed before the menu shows the new one.
    FlushPending(out);
    RedrawMenu(out);
  }
  if (actions.showStatus) ShowStatus();
  if (actions.verdict == hook::Verdict::kPass) return Pass(key, vk.code, out);
  if (actions.composed) {
    const std::u32string text = services_.toText(actions.text, actions.encoding);
    // Whether the application offers surrounding text decides between deleting before the cursor
    // and sending backspaces.
    Apply(ctx_->delivery.Apply(actions.replace, actions.eraseUnits, text, out.SurroundingText()),
          out);
  }
  // A key the engine decided on is taken even when it composed nothing.
  return KeyRoute::kTaken;
}

KeyRoute Typist::Pass(const KeyInput& key, uint32_t virtualKey, TypingOutput& out) {
  PassedKey passed;
  // Without a key code the symbol becomes the id, with its top bit set to keep it apart from key
  // codes.
  passed.id = key.keycode != 0 ? key.keycode : (key.keysym | 0x80000000u);
  passed.keyDown = key.keyDown;
  passed.modifier = IsModifierKey(virtualKey);
  // Chords and control characters type nothing.
  const bool chord = key.ctrl || key.alt || key.super;
  passed.text = chord || key.text < 0x20 || key.text == 0x7F ? 0 : key.text;
  const DeliveryPlan plan = ctx_->delivery.Pass(passed);
  Apply(plan, out);
  return plan.route;
}

void Typist::Apply(const DeliveryPlan& plan, TypingOutput& out) {
  if (!plan.commit.empty()) out.Commit(plan.commit);
  // The order is: commit, hide the pre-edit, erase, then show the new pre-edit.
  if (plan.deleteBefore > 0 || plan.backspaces > 0) ShowPreedit(U"", out);
  if (plan.deleteBefore > 0) out.DeleteBefore(plan.deleteBefore);
  for (int i = 0; i < plan.backspaces; ++i) out.SendBackspace();
  if (plan.preeditChanged) ShowPreedit(plan.preedit, out);
}

void Typist::ShowPreedit(std::u32string_view text, TypingOutput& out) {
  // Hiding a pre-edit that is already hidden is skipped, so the framework gets no redundant empty
  // updates.
  if (text.empty() && !preeditShown_) return;
  out.ShowPreedit(text);
  preeditShown_ = !text.empty();
}

void Typist::FlushPending(TypingOutput& out) {
  const std::u32string pending = ctx_->delivery.Flush();
  if (!pending.empty()) out.Commit(pending);
  ShowPreedit(U"", out);
}

bool Typist::Toggle(TypingOutput& out) {
  // Pending text is committed under the mode it was typed in before the mode flips.
  FlushPending(out);
  hook::KeyHook hook(*ctx_->composer, *services_.shared, *app_);
  const bool on = hook.Toggle();
  RedrawMenu(out);
  return on;
}

void Typist::Activate(std::string_view name, bool checked, TypingOutput& out) {
  if (name == "mode") {
    Toggle(out);
    return;
  }
  int id = 0;
  for (char c : name) {
    // Any non-digit rejects the name; stopping once id exceeds a million keeps id * 10 + 9 within
    // int.
    if (c < '0' || c > '9' || id > 1'000'000) return;
    id = id * 10 + (c - '0');
  }
  const menu::Command command = menu::ClassifyCommand(id);
  switch (command.kind) {
    case menu::Command::Kind::kToggleTamil:
      Toggle(out);
      break;
    case menu::Command::Kind::kSetLayout:
      // An unchecked radio item sets nothing, but the user keys are still reloaded and the menu is
      // redrawn.
      if (checked) services_.setLayout(command.value);
      ctx_->composer->LoadTavelLayout();
      RedrawMenu(out);
      break;
    case menu::Command::Kind::kSetEncoding:
      if (checked) services_.setEncoding(command.value);
      RedrawMenu(out);
      break;
    case menu::Command::Kind::kSendToHost:
      // The control panel gets the command only after the pending text is committed.
      FlushPending(out);
      services_.sendToHost(id);
      break;
    case menu::Command::Kind::kNotOurs:
      break;
  }
}

void Typist::RedrawMenu(TypingOutput& out) {
  // Key compares these values with the shared block to spot changes made elsewhere.
  shownLayout_ = services_.shared->Layout();
  shownEncoding_ = services_.shared->Encoding();
  out.MenuChanged();
}

void Typist::ShowStatus() {
  services_.notify(menu::kStatusTitle,
                   menu::StatusText(services_.layoutName(services_.shared->Layout()),
                                    services_.encodingName(services_.shared->Encoding()),
                                    TamilMode()));
}

MenuEntry DescribeItem(const menu::MenuItem& item, int layout, int encoding, bool tamilMode) {
  MenuEntry entry{item.text};
  if (item.id == menu::kIdTamilKeyboard) entry.text = menu::TamilKeyboardCaption(tamilMode);
  if (menu::IsLayoutItem(item.id)) {
    entry.radio = true;
    // A radio item is checked when its offset from its group's base id equals the current layout
    // or encoding.
    entry.checked = item.id - menu::kIdLayoutBase == layout;
  } else if (menu::IsEncodingItem(item.id)) {
    entry.radio = true;
    entry.checked = item.id - menu::kIdEncodingBase == encoding;
  }
  return entry;
}

void SetTaskKeysDisabled(bool disabled) { g_taskKeysDisabled = disabled; }
bool TaskKeysDisabled() { return g_taskKeysDisabled; }

}  // namespace tavel::ime
