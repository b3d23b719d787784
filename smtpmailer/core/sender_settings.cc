/*
 * Converts between the mailer's registry values and SenderSettings, checks a setup before it is
 * saved, parses the port text and gives the status panel's encoding label. ResolveSenderSettings
 * takes the first key that exists, user before machine, and asks the suite's settings only when
 * neither exists. SenderSettingsValues writes the same value names FromKey reads, so a saved key
 * reads back the same apart from trimming.
 */
#include "smtpmailer/core/sender_settings.h"

#include <charconv>

#include "tavel/text.h"

namespace tavel::smtpmailer {
namespace {

// A value stored as a number comes back as its decimal text, and a missing name gives an empty
// string.
std::string Text(const ValueMap& values, std::string_view name) {
  auto it = values.find(name);
  if (it == values.end()) return {};
  if (auto* text = std::get_if<std::string>(&it->second)) return *text;
  return std::to_string(std::get<uint32_t>(it->second));
}

SenderSettings FromKey(const ValueMap& values) {
  SenderSettings s;
  s.name = Text(values, "SenderName");
  s.nameTamil = Text(values, "SenderNameTamil");
  s.email = Text(values, "SenderEmail");
  s.smtpServer = Text(values, "SenderSMTP");
  s.port = Text(values, "SenderPort");
  // The setup dialog shows copying on until the user turns it off.
  s.copyMe = Text(values, "CopyMe") != "false";
  s.user = Text(values, "SenderUser");
  if (auto it = values.find("AfterSending"); it != values.end()) {
    uint32_t value = 0;
    if (auto* number = std::get_if<uint32_t>(&it->second)) value = *number;
    // Values above 2, or a string stored under this name (read as 0), give DoNothing.
    if (value <= 2) s.afterSending = static_cast<AfterSending>(value);
  }
  return s;
}

}  // namespace

SenderSettings ResolveSenderSettings(const SenderSources& sources) {
  // An existing user key wins outright, even when it has no SenderEmail, and the machine key is
  // then not read.
  if (sources.userKey) return FromKey(*sources.userKey);
  if (sources.machineKey) return FromKey(*sources.machineKey);
  SenderSettings s;
  if (sources.suiteSetting) {
    s.name = sources.suiteSetting("NameEnglish");
    s.nameTamil = sources.suiteSetting("NameTamil");
    s.email = sources.suiteSetting("EmailAddress");
  }
  return s;
}

ValueMap SenderSettingsValues(const SenderSettings& s) {
  auto trimmed = [](const std::string& text) { return std::string(Trim(text)); };
  ValueMap values;
  values["SenderName"] = trimmed(s.name);
  values["SenderNameTamil"] = trimmed(s.nameTamil);
  values["SenderEmail"] = trimmed(s.email);
  values["SenderSMTP"] = trimmed(s.smtpServer);
  values["SenderPort"] = trimmed(s.port);
  values["CopyMe"] = std::string(s.copyMe ? "true" : "false");
  values["AfterSending"] = static_cast<uint32_t>(s.afterSending);
  values["SenderUser"] = trimmed(s.user);
  return values;
}

std::optional<std::string_view> CheckSetup(const SenderSettings& s) {
  if (Trim(s.email).empty()) return "You must enter a valid email address !";
  return std::nullopt;
}

Result<int> SmtpPort(std::string_view portText) {
  const std::string_view text = Trim(portText);
  // Blank text means the standard port. from_chars takes no sign and the whole text must be used,
  // so "+25" and "2 5" are errors, and so are "0" and "70000".
  if (text.empty()) return 25;
  int port = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (ec != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
    return Error{"'" + std::string(text) + "' is not a valid port number"};
  }
  return port;
}

EncodingDisplay EncodingDisplayFor(int code) {
  switch (code) {
    case 49201: return {"Tavel", "Tavel-Text"};
    case 49202: return {"TSCII", "TSCu_Orvella"};
    case 49203: return {"TAB", "TAB_Orvella"};
    case 49205: return {"Quorel", "Quorel-Fixed"};
    // An unknown code gives an empty name, so the status reads "Character Set : " with nothing
    // after it.
    default: return {"", ""};
  }
}

std::string EncodingStatusText(int code) {
  return "Character Set : " + std::string(EncodingDisplayFor(code).name);
}

}  // namespace tavel::smtpmailer
