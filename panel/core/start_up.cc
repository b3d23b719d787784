/*
 * Chooses what a second start of the panel does, from its arguments and from which companions are
 * installed.
 */
#include "panel/core/start_up.h"

#include <algorithm>

#include "panel/core/panel_commands.h"

namespace tavel::panel {

SecondStart DecideSecondStart(std::span<const std::string> arguments, bool editorInstalled, bool mailerInstalled) {
  // "-m" anywhere in the arguments wins over both companions. The editor is preferred to the
  // mailer.
  if (std::find(arguments.begin(), arguments.end(), "-m") != arguments.end()) return {SecondStart::Kind::kQuietExit};
  if (editorInstalled) return {SecondStart::Kind::kOpenCompanion, kEditorProgram};
  if (mailerInstalled) return {SecondStart::Kind::kOpenCompanion, kSmtpMailerProgram};
  return {SecondStart::Kind::kShowError};
}

}  // namespace tavel::panel
