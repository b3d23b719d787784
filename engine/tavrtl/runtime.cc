/*
 * Implements the per-process runtime behind the library's exports: a singleton, built on first
 * use, that opens the shared block, activates the input-method engine on start and restores the
 * previous engine on stop. Layout, encoding and host-window changes go to SharedState, whose
 * stores call NotifyChange so the suite's listening windows hear of them synchronously. Tamil-mode
 * and task-key calls ask the input-method engine through a named message with a timeout, and fall
 * back to this process's own flags when nobody answers. MenuProc classifies a menu item's
 * identifier and routes it to one of these operations.
 */
#include "engine/tavrtl/runtime.h"

#include <cstdio>

#include "engine/tavrtl/host_menu.h"
#include "engine/tavrtl/ime_control.h"
#include "engine/tavrtl/ime_link.h"
#include "platform/bus/bus.h"

namespace tavel::rtl {
namespace {

// Start accepts any identifier that begins with this prefix, so longer strings pass and shorter
// ones fail.
constexpr std::string_view kIdentifier = "Xovrelkint";
// How long AskIme waits for the engine before giving up.
constexpr int kImeTimeoutMs = 2000;
// System-menu commands reach MenuProc alongside ordinary command messages.
constexpr uint32_t kSysCommandMessage = 0x0112;
constexpr uint32_t kInitMenuPopupMessage = 0x0117;
constexpr std::string_view kStartTitle = "Tavel2000-SE";
constexpr std::string_view kNoFramework =
    "No input method framework is available to Tavel, so it cannot type into applications.";

// The engine answers 1 for off and 2 for on, so that 0 can mean "nobody answered".
std::optional<bool> AskIme(std::string_view messageName, uint64_t wparam) {
  // The message number is obtained by name through RegisterWindowMessage, and the send to the
  // engine's class waits at most kImeTimeoutMs.
  const int64_t answer = platform::SendMessage(
      kImeClass, platform::RegisterWindowMessage(messageName), wparam, 0, kImeTimeoutMs);
  // A zero answer leaves the decision to the caller's local fallback; any answer other than 2
  // reads as off.
  if (answer == 0) return std::nullopt;
  return answer == 2;
}

}  // namespace

// A class gets the command only when a window of it exists; the field number travels as lparam, so
// a SetEncoding call sends (kNotifyCommand, 2).
void NotifyChange(int field) {
  for (std::string_view cls : kNotifiedClasses) {
    if (platform::FindWindow(cls)) {
      platform::SendMessage(cls, platform::kCommandMessage, kNotifyCommand, field);
    }
  }
}

// The %.* form is needed because string_views need not end in a null byte.
void ReportError(std::string_view title, std::string_view text) {
  if (ImeControl* control = InstalledImeControl()) {
    control->ShowMessage(title, text);
    return;
  }
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(),
               static_cast<int>(text.size()), text.data());
}

// A function-local static, so the constructor, and the opening of the shared block, runs once per
// process on the first call.
Runtime& Runtime::Get() {
  static Runtime runtime;
  return runtime;
}

// When opening fails, shared_ stays empty: setters then do nothing and still return true, and
// getters return 0.
Runtime::Runtime() {
  auto shared = SharedState::Open(NotifyChange);
  if (shared) {
    shared_.emplace(std::move(shared.value()));
  } else {
    ReportError(platform::kSharedBlockErrorTitle, shared.error().message);
  }
}

// The engine is activated only on the first successful start; later starts only record the host
// window. A failed start leaves started_ false, so the next call tries again.
bool Runtime::Start(uint32_t host, std::string_view identifier) {
  if (identifier.substr(0, kIdentifier.size()) != kIdentifier) return false;
  if (!started_) {
    ImeControl* control = InstalledImeControl();
    if (control == nullptr) {
      ReportError(kStartTitle, kNoFramework);
      return false;
    }
    auto previous = control->ActivateTavelEngine();
    if (!previous) {
      ReportError(kStartTitle, previous.error().message);
      return false;
    }
    // Kept so that Stop can put the previous engine back.
    previousEngine_ = previous.value();
    started_ = true;
  }
  if (shared_) shared_->SetHostWindow(host);
  return true;
}

// Returns true even when restoring fails, which is only reported; with no installed framework the
// restore counts as done, and the state is reset either way.
bool Runtime::Stop() {
  if (started_) {
    ImeControl* control = InstalledImeControl();
    if (auto restored = control ? control->RestoreEngine(previousEngine_) : Ok(); !restored) {
      ReportError(kStartTitle, restored.error().message);
    }
    started_ = false;
    previousEngine_.clear();
  }
  return true;
}

bool Runtime::SetLayout(int layout) {
  if (shared_) shared_->SetLayout(layout);
  return true;
}

bool Runtime::SetEncoding(int encoding) {
  if (shared_) shared_->SetEncoding(encoding);
  return true;
}

int Runtime::Layout() const { return shared_ ? shared_->Layout() : 0; }
int Runtime::Encoding() const { return shared_ ? shared_->Encoding() : 0; }

// When the engine answers, its new mode is returned and the local flag is left alone.
bool Runtime::ToggleTamilMode() {
  if (auto mode = AskIme(kToggleMessage, 0)) return *mode;
  localTamilMode_ = !localTamilMode_;
  return localTamilMode_;
}

bool Runtime::TamilMode() {
  if (auto mode = AskIme(kQueryMessage, 0)) return *mode;
  return localTamilMode_;
}

// Commands beginning with "SEND" (such as "SENDIT") post without waiting and return 1 or 0 for the
// post; others (such as "CMD") send and return the host's answer cut to 32 bits. Without a host
// window the result is 0, after an error report.
int32_t Runtime::SendToHost(std::string_view command, uint32_t message, int64_t wparam,
                            int64_t lparam) {
  if (!platform::FindWindow(kHostClass)) {
    ReportError("Tavel Error !", "Can't obtain handle to Tavel");
    return 0;
  }
  if (command.substr(0, 4) == "SEND") {
    return platform::PostMessage(kHostClass, message, static_cast<uint64_t>(wparam), lparam) ? 1 : 0;
  }
  return static_cast<int32_t>(
      platform::SendMessage(kHostClass, message, static_cast<uint64_t>(wparam), lparam));
}

bool Runtime::DisableTaskKeys(bool disable) {
  // wparam 1 asks to block and 0 to unblock; TaskKeysDisabled uses 2 to query.
  if (auto blocked = AskIme(kTaskKeysMessage, disable ? 1 : 0)) return *blocked;
  localTaskKeys_ = false;  // nothing can block keys without the input method
  return false;
}

bool Runtime::TaskKeysDisabled() {
  if (auto blocked = AskIme(kTaskKeysMessage, 2)) return *blocked;
  return localTaskKeys_;
}

intptr_t Runtime::MenuProc(uint32_t window, uint32_t message, uintptr_t wparam, intptr_t) {
  if (message == platform::kCommandMessage || message == kSysCommandMessage) {
    // Only the low 16 bits of wparam carry the menu item's identifier.
    const int id = static_cast<int>(wparam & 0xFFFF);
    const menu::Command command = menu::ClassifyCommand(id);
    switch (command.kind) {
      case menu::Command::Kind::kSendToHost:
        // Posted rather than sent, with the item identifier as wparam and the menu's window as
        // lparam.
        SendToHost("SEND", platform::kCommandMessage, id, window);
        return 0;
      case menu::Command::Kind::kToggleTamil:
        ToggleTamilMode();
        return 0;
      case menu::Command::Kind::kSetLayout:
        SetLayout(command.value);
        return 0;
      case menu::Command::Kind::kSetEncoding:
        SetEncoding(command.value);
        return 0;
      case menu::Command::Kind::kNotOurs:
        return 0;  // not one of the engine's items, and no window procedure to pass it to
    }
  }
  (void)kInitMenuPopupMessage;  // menus are drawn by the input method's panel
  return 0;
}

}  // namespace tavel::rtl
