// What the engine library asks of the session's input-method framework: make the Tavel
// engine the session's input method and give the previous one back, and show a message to
// the user. Each framework (IBus, Fcitx5 ...) provides one; the program, or libtavrtl
// itself, installs it before the library is first used.
#pragma once

#include <string>
#include <string_view>

#include "tavel/result.h"

namespace tavel::rtl {

class ImeControl {
 public:
  virtual ~ImeControl() = default;
  // Makes the Tavel engine the session's input method; answers the engine used before
  // (empty when it was the Tavel engine already).
  virtual Result<std::string> ActivateTavelEngine() = 0;
  // Gives back the engine ActivateTavelEngine answered; nothing to do for "".
  virtual Status RestoreEngine(const std::string& previous) = 0;
  // A message box: a desktop notification, and standard error.
  virtual void ShowMessage(std::string_view title, std::string_view text) = 0;
};

// The framework the library talks to from now on; null for none. The control must outlive
// every later use of the library.
void InstallImeControl(ImeControl* control);
ImeControl* InstalledImeControl();

}  // namespace tavel::rtl
