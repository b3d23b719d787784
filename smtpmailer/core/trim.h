// Blanks and control characters (bytes up to 32) removed from both ends of a setting or an
// address, as the mailer's dialogs trim what they store.
#pragma once

#include <string_view>

namespace tavel::smtpmailer {

inline std::string_view TrimControls(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

}  // namespace tavel::smtpmailer
