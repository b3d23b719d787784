/*
 * Connects the sender settings to the registry. ReadSenderKey turns one root's mailer key into a
 * ValueMap, and LoadSenderSettings reads both roots and lets ResolveSenderSettings choose.
 * SaveSenderSettings writes checked settings under the current user only.
 */
#include "smtpmailer/settings/sender_store.h"

namespace tavel::smtpmailer {

std::optional<ValueMap> ReadSenderKey(const registry::Registry& root) {
  // A key that exists but is empty still counts and wins over the machine key. Only a missing key
  // falls through to the next source.
  if (!root.KeyExists(kSenderKey)) return std::nullopt;
  ValueMap values;
  for (const std::string& name : root.ValueNames(kSenderKey)) {
    const auto type = root.TypeOf(kSenderKey, name);
    // Values of other types, and values that fail to read, are left out as if missing.
    if (type == registry::ValueType::String) {
      if (auto text = root.ReadString(kSenderKey, name)) values[name] = *text;
    } else if (type == registry::ValueType::Integer) {
      if (auto number = root.ReadInteger(kSenderKey, name)) values[name] = static_cast<uint32_t>(*number);
    }
  }
  return values;
}

SenderSettings LoadSenderSettings(const registry::Registry& user, const registry::Registry& machine,
                                  const std::function<std::string(std::string_view)>& suiteSetting) {
  return ResolveSenderSettings({ReadSenderKey(user), ReadSenderKey(machine), suiteSetting});
}

std::function<std::string(std::string_view)> SuiteSettingsFallback(const TAVELINI& settings) {
  // The lambda keeps a reference to settings, which must outlive it. Any other name gives empty
  // text.
  return [&settings](std::string_view name) -> std::string {
    if (name == "NameEnglish") return settings.NameEnglish;
    if (name == "NameTamil") return settings.NameTamil;
    if (name == "EmailAddress") return settings.EmailAddress;
    return {};
  };
}

Status SaveSenderSettings(registry::Registry& user, const SenderSettings& settings) {
  // Nothing is written when the address is blank. Otherwise all values go into one Changes and are
  // applied together.
  if (auto message = CheckSetup(settings)) return Error{std::string(*message)};
  registry::Changes changes;
  for (const auto& [name, value] : SenderSettingsValues(settings)) {
    if (const auto* text = std::get_if<std::string>(&value)) {
      changes.WriteString(kSenderKey, name, *text);
    } else {
      changes.WriteInteger(kSenderKey, name, static_cast<int32_t>(std::get<uint32_t>(value)));
    }
  }
  return user.Apply(changes);
}

}  // namespace tavel::smtpmailer
