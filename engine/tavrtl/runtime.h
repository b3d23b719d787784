// The engine library's state in one process and the operations behind its exports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/tavrtl/shared_state.h"

namespace tavel::rtl {

// Tells the listening windows of the suite, synchronously, that a shared field changed.
void NotifyChange(int field);

// A message box: through the installed input-method framework, else on standard error.
void ReportError(std::string_view title, std::string_view text);

class Runtime {
 public:
  // The process's instance; opens the shared block on first use.
  static Runtime& Get();

  bool Start(uint32_t host, std::string_view identifier);
  bool Stop();

  SharedState* Shared() { return shared_ ? &*shared_ : nullptr; }
  bool SetLayout(int layout);
  bool SetEncoding(int encoding);
  int Layout() const;
  int Encoding() const;

  bool ToggleTamilMode();
  bool TamilMode();

  int32_t SendToHost(std::string_view command, uint32_t message, int64_t wparam, int64_t lparam);
  bool DisableTaskKeys(bool disable);
  bool TaskKeysDisabled();

  // The host menu's window procedure without windows: commands and pop-up set-up.
  intptr_t MenuProc(uint32_t window, uint32_t message, uintptr_t wparam, intptr_t lparam);

 private:
  Runtime();

  std::optional<SharedState> shared_;
  bool started_ = false;
  std::string previousEngine_;
  bool localTamilMode_ = false;  // when no input-method engine answers
  bool localTaskKeys_ = false;
};

}  // namespace tavel::rtl
