// The SMTP mailer's sender settings: its own registry key, else the suite's settings.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tavel/result.h"

namespace tavel::smtpmailer {

inline constexpr std::string_view kSenderKey = "software\\quorel systems\\plug ins\\mailer";

enum class AfterSending : uint32_t { DoNothing = 0, CloseMailer = 1, PopUpMessage = 2 };

struct SenderSettings {
  std::string name;       // "SenderName"
  std::string nameTamil;  // "SenderNameTamil"
  std::string email;      // "SenderEmail"
  std::string smtpServer; // "SenderSMTP"
  std::string port = "25";  // "SenderPort", decimal text
  bool copyMe = false;    // "CopyMe", "true" or "false"
  AfterSending afterSending = AfterSending::DoNothing;
  // A login for servers that want one ("SenderUser"); empty sends without logging in. The
  // password is never stored; the window asks for it.
  std::string user;

  bool valid() const { return !email.empty(); }
  bool operator==(const SenderSettings&) const = default;
};

using RegistryValue = std::variant<std::string, uint32_t>;
using ValueMap = std::map<std::string, RegistryValue, std::less<>>;

// Where the settings come from: the mailer's key under the current user, the same key
// under the local machine (each absent when the key does not exist), and the suite's
// settings store for the fallback.
struct SenderSources {
  std::optional<ValueMap> userKey;
  std::optional<ValueMap> machineKey;
  std::function<std::string(std::string_view name)> suiteSetting;
};
SenderSettings ResolveSenderSettings(const SenderSources& sources);

// What the setup dialog writes to the current user's key (strings trimmed).
ValueMap SenderSettingsValues(const SenderSettings& settings);
// The setup dialog's check before writing.
std::optional<std::string_view> CheckSetup(const SenderSettings& settings);

// The port to connect to: 25 when empty; an error for anything but a port number.
Result<int> SmtpPort(std::string_view portText);

// The status panel text and font for the engine's encoding code (49200 + encoding).
struct EncodingDisplay {
  std::string_view name;
  std::string_view font;  // empty: the platform's default font
};
EncodingDisplay EncodingDisplayFor(int encodingCode);
std::string EncodingStatusText(int encodingCode);

}  // namespace tavel::smtpmailer
