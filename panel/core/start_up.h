// What the control panel does when it starts while another copy runs.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tavel::panel {

struct SecondStart {
  enum class Kind { kQuietExit, kOpenCompanion, kShowError };
  Kind kind = Kind::kQuietExit;
  std::string_view program;  // the companion to open
};

// "-m" ends quietly; otherwise the rich text editor, else the SMTP mailer, is opened when
// installed, else the error box is shown. The program ends with exit code 1 in every case.
SecondStart DecideSecondStart(std::span<const std::string> arguments, bool editorInstalled, bool mailerInstalled);

inline constexpr int kSecondStartExitCode = 1;
inline constexpr std::string_view kAlreadyRunningMessage =
    "Tavel is already running in this computer!\n"
    "Quorel Editor or Quorel Mailer is not installed.\n"
    "\n"
    "You can download them from the Quorel Tavel download page.";

}  // namespace tavel::panel
