// The SMTP mailer's sender settings in the registry: its own key under the current user
// (else the local machine), with the suite's settings as the fallback.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "settings/tavelini.h"
#include "platform/registry/registry.h"
#include "smtpmailer/core/sender_settings.h"

namespace tavel::smtpmailer {

// The values of the mailer's key in one root, or nothing when the key does not exist.
std::optional<ValueMap> ReadSenderKey(const registry::Registry& root);

// Reloads the settings: own key (current user, then local machine), else the suite's
// "NameEnglish", "NameTamil" and "EmailAddress" through `suiteSetting`.
SenderSettings LoadSenderSettings(const registry::Registry& user, const registry::Registry& machine,
                                  const std::function<std::string(std::string_view)>& suiteSetting);

// The suite's settings object as the fallback: "NameEnglish", "NameTamil", "EmailAddress".
std::function<std::string(std::string_view)> SuiteSettingsFallback(const TAVELINI& settings);

// The setup dialog's OK: refused with its message when the address is empty, otherwise all
// values written to the current user's key in one save.
Status SaveSenderSettings(registry::Registry& user, const SenderSettings& settings);

}  // namespace tavel::smtpmailer
