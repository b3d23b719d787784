/*
 * Holds function pointers to the engine library's exports, filled in by name through a resolver,
 * and wraps each one in a call that answers nothing or false while the pointer is null. Setters go
 * through the optional caller, so the program can keep serving messages while the engine notifies
 * windows; getters and name lookups are called directly.
 */
#include "ui/core/engine_link.h"

namespace tavel::ui {
namespace {

template <typename F>
void Resolve(const EngineLink::Resolver& resolve, const char* name, F& entry) {
  // With an empty resolver every entry becomes null, so Bind({}) unbinds the link.
  entry = reinterpret_cast<F>(resolve ? resolve(name) : nullptr);
}

std::optional<std::string> NameOf(const char* (*entry)(int32_t), int number) {
  if (entry == nullptr) return std::nullopt;
  const char* name = entry(number);
  // A present export that answers null gives an empty name, which stays distinct from nullopt, the
  // answer for an absent export.
  return std::string(name != nullptr ? name : "");
}

}  // namespace

void EngineLink::Bind(const Resolver& resolve) {
  Resolve(resolve, "isTamilMode", isTamilMode_);
  Resolve(resolve, "toggleKB", toggleKB_);
  Resolve(resolve, "GetKbdType", getKbdType_);
  Resolve(resolve, "SetKbdType", setKbdType_);
  Resolve(resolve, "GetCharSet", getCharSet_);
  Resolve(resolve, "SetCharSet", setCharSet_);
  Resolve(resolve, "GetKbdTypeName", getKbdTypeName_);
  Resolve(resolve, "GetCharSetName", getCharSetName_);
}

bool EngineLink::bound() const {
  return isTamilMode_ || toggleKB_ || getKbdType_ || setKbdType_ || getCharSet_ || setCharSet_ ||
         getKbdTypeName_ || getCharSetName_;
}

std::optional<bool> EngineLink::TamilMode() const {
  if (isTamilMode_ == nullptr) return std::nullopt;
  return isTamilMode_() != 0;
}

std::optional<bool> EngineLink::ToggleTamilMode() const {
  if (toggleKB_ == nullptr) return std::nullopt;
  return toggleKB_() != 0;
}

std::optional<int> EngineLink::Layout() const {
  if (getKbdType_ == nullptr) return std::nullopt;
  return getKbdType_();
}

std::optional<int> EngineLink::Encoding() const {
  if (getCharSet_ == nullptr) return std::nullopt;
  return getCharSet_();
}

bool EngineLink::SetLayout(int layout) const {
  if (setKbdType_ == nullptr) return false;
  bool done = false;
  Call([&] { done = setKbdType_(layout) != 0; });
  return done;
}

bool EngineLink::SetEncoding(int encoding) const {
  if (setCharSet_ == nullptr) return false;
  bool done = false;
  Call([&] { done = setCharSet_(encoding) != 0; });
  return done;
}

// Without a caller the setter runs directly on this thread.
void EngineLink::Call(const std::function<void()>& call) const {
  if (caller_) {
    caller_(call);
  } else {
    call();
  }
}

std::optional<std::string> EngineLink::LayoutName(int layout) const {
  return NameOf(getKbdTypeName_, layout);
}

std::optional<std::string> EngineLink::EncodingName(int encoding) const {
  return NameOf(getCharSetName_, encoding);
}

bool EngineLink::AlignTamilMode(bool on) const {
  const auto mode = TamilMode();
  if (!mode) return false;
  // Already in the wanted mode means no toggle. Otherwise the toggle's answer must be the new
  // mode: with on wanted, an answer of 1 gives true and 0 gives false.
  if (*mode == on) return true;
  const auto toggled = ToggleTamilMode();
  return toggled && *toggled == on;
}

}  // namespace tavel::ui
