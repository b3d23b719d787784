// Message boxes of the input method: a desktop notification, and standard error.
#pragma once

#include <string_view>

namespace tavel::ime {

void ShowMessage(std::string_view title, std::string_view text);

}  // namespace tavel::ime
