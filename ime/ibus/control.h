// What the engine library asks of the input-method framework: make the Tavel engine the
// session's input method and give the previous one back; and show a message to the user.
#pragma once

#include <string>
#include <string_view>

#include "tavel/result.h"

namespace tavel::ime {

inline constexpr char kEngineName[] = "tavel";

// Makes the Tavel engine the session's input method; answers the engine used before.
Result<std::string> ActivateTavelEngine();
Status RestoreEngine(const std::string& previous);

// A message box of the original platform: a desktop notification, and standard error.
void ShowMessage(std::string_view title, std::string_view text);

}  // namespace tavel::ime
