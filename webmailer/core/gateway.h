// What the web mailer posts to the station's web gateway, and what it makes of the replies.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "webmailer/core/particulars.h"

namespace tavel::webmailer {

// One text part of a multipart/form-data body.
struct FormField {
  std::string name;
  std::string value;
  bool operator==(const FormField&) const = default;
};
using Form = std::vector<FormField>;

// The three scripts; their host names are settings.
inline constexpr std::string_view kMessageGatewayPath = "/nuvo/w2nuvo.php";
inline constexpr std::string_view kContactListPath = "/nuvo/w2nuvo_getaddr.php";
inline constexpr std::string_view kUpdateCheckPath = "/nuvo/w2nuvo_getupdate.php";

struct GatewayHosts {
  // Setting names; a value may carry a port ("host:8080").
  static constexpr std::string_view kGatewayHostSetting = "NuvoGatewayHost";
  static constexpr std::string_view kSiteHostSetting = "NuvoSiteHost";
  std::string gatewayHost = "mail.nuvofm.example";
  std::string siteHost = "www.nuvofm.example";

  // The hosts from the settings store; an empty or unset value keeps the default.
  static GatewayHosts FromSettings(const std::function<std::string(std::string_view name)>& setting);

  std::string MessageGatewayUrl() const;
  std::string ContactListUrl() const;
  std::string UpdateCheckUrl() const;
};

inline constexpr std::string_view kAcceptHeader = "text/html, */*";
inline constexpr std::string_view kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

// The client identification sent first in every post.
struct ClientIdentification {
  std::string productVersion;  // "Ver " + the program's version
  std::string tavelExeVersion;
  std::string tavelDllVersion;
  std::string osPlatform;
};
Form IdentificationForm(const ClientIdentification& id);

inline constexpr std::string_view kDefaultSubjectEnglish = "An Email for Nuvo";
// "An e-mail for Nuvo" in Tamil, TSCII.
inline constexpr std::string_view kDefaultSubjectTamil =
    "\xD1\xA7\xC5\xA1\xD7\xEC\xCC \xB4\xD5 \xC1\xA2\xFD\xC9\xEF\xBA\xF8";

// Turns TSCII text into romanised text; nothing when the matrices cannot be read.
using Romaniser = std::function<std::optional<std::string>(std::string_view tscii)>;

struct OutgoingMessage {
  std::string subject;        // as typed (TSCII)
  std::string recipientText;  // the recipient field: a contact's display text or an address
  std::string recipientAddress;
  bool forStation = false;
  Particulars sender;
  std::string body;  // CR LF line breaks
};

// "%" doubled, as the gateway's script expects.
std::string DoublePercent(std::string_view text);

// The identification followed by the twelve message fields, in the gateway's order.
Form MessageForm(const ClientIdentification& id, const OutgoingMessage& message,
                 const Romaniser& romanise);

// Checks of the recipient before anything is sent; the message for the user, or nothing.
std::optional<std::string_view> CheckRecipientAddress(std::string_view address);

// The update check's reply: "YES" at characters 2 to 4 announces a new version, followed
// after two more characters by the note, ">", one character, the link and ">".
struct UpdateNotice {
  std::string note;
  std::string link;
  // The link is offered to the browser only when it is a web address.
  bool linkOpenable = false;
};
std::optional<UpdateNotice> ParseUpdateReply(std::string_view reply);
std::string UpdateQuestion(const UpdateNotice& notice);
inline constexpr std::string_view kUpdateBoxTitle = "Nuvo Mailer Update...";
inline constexpr std::string_view kUpToDate = "Your current Mailer is up to date!";

inline constexpr std::string_view kContactListQuestion =
    "This program will now contact the server to get an updated list of contacts at NuvoFM. "
    "You must be on-line for this operation. Click OK to continue";
inline constexpr std::string_view kUpdateCheckQuestion =
    "This program will now contact the server to get information on updates to the "
    "'Nuvoyudan Tamizil...' Mailer. You must be on-line for this operation. Click OK to continue";
inline constexpr std::string_view kMessageSent = "Message Sent!";
inline constexpr std::string_view kContactListUpdated = "Nuvo's Contact list updated!";

// The station list file's new content after a contact list update.
std::string StationListText(std::string_view reply);

// The progress text shown while a post runs.
std::string ProgressText(std::string_view status);

}  // namespace tavel::webmailer
