/*
 * TaveliniParticulars maps the five particular setting names onto string fields of a TAVELINI
 * object held by reference, so its Get and Set work directly on that object. LoadGatewayHosts
 * reads host names from the user registry key through a lookup passed to
 * GatewayHosts::FromSettings.
 */
#include "webmailer/settings/mailer_settings.h"

namespace tavel::webmailer {

// A const method can hand out a mutable pointer because settings_ is a reference. Unknown names
// give null, which Get turns into empty text and Set ignores.
std::string* TaveliniParticulars::Field(std::string_view name) const {
  if (name == kNameEnglish.name) return &settings_.NameEnglish;
  if (name == kEmailAddress.name) return &settings_.EmailAddress;
  if (name == kPhoneNo.name) return &settings_.PhoneNo;
  if (name == kCountry.name) return &settings_.Country;
  if (name == kCity.name) return &settings_.City;
  return nullptr;
}

std::string TaveliniParticulars::Get(std::string_view name) const {
  const std::string* field = Field(name);
  return field ? *field : std::string();
}

void TaveliniParticulars::Set(std::string_view name, std::string_view value) {
  if (std::string* field = Field(name)) *field = value;
}

GatewayHosts LoadGatewayHosts(const registry::Registry& user) {
  return GatewayHosts::FromSettings([&user](std::string_view name) -> std::string {
    // An absent value and a failed read both give empty text to FromSettings.
    if (!user.ValueExists(kSettingsKey, name)) return {};
    auto value = user.ReadString(kSettingsKey, name);
    return value ? *value : std::string();
  });
}

}  // namespace tavel::webmailer
