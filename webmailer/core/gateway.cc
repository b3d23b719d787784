/*
 * Builds what the mailer posts to the station's web scripts and interprets their replies. Host
 * names come from settings through `FromSettings` and are joined with fixed script paths into http
 * URLs. `MessageForm` places the identification fields first and the message fields after them,
 * doubling '%' in the subject and body and romanising the subject when it can. The remaining
 * functions check the recipient, parse the update reply and produce the texts shown to the user.
 */
#include "webmailer/core/gateway.h"

#include "webmailer/core/contacts.h"
#include "webmailer/core/message_file.h"

namespace tavel::webmailer {

GatewayHosts GatewayHosts::FromSettings(const std::function<std::string(std::string_view name)>& setting) {
  GatewayHosts hosts;
  // A host name only: anything that would change the address's path or user is ignored.
  auto plain = [](const std::string& host) {
    // Example: "mail.host:8080" is accepted, while "host/x" or "u@host" is refused and the default
    // stays.
    return !host.empty() && host.find_first_of("/@?# \t\r\n") == std::string::npos;
  };
  // The setting callback is asked once for each name.
  if (std::string host = setting(kGatewayHostSetting); plain(host)) hosts.gatewayHost = host;
  if (std::string host = setting(kSiteHostSetting); plain(host)) hosts.siteHost = host;
  return hosts;
}

std::string GatewayHosts::MessageGatewayUrl() const {
  // Always plain http; the host goes in as stored, port included.
  return "http://" + gatewayHost + std::string(kMessageGatewayPath);
}
std::string GatewayHosts::ContactListUrl() const {
  return "http://" + siteHost + std::string(kContactListPath);
}
std::string GatewayHosts::UpdateCheckUrl() const {
  return "http://" + siteHost + std::string(kUpdateCheckPath);
}

Form IdentificationForm(const ClientIdentification& id) {
  // The product name is fixed; the other four values are sent as given, empty ones included.
  return {{"quorelproductname", "Quorel Mailer"},
          {"quorelproductversion", id.productVersion},
          {"tavelexeversion", id.tavelExeVersion},
          {"taveldllversion", id.tavelDllVersion},
          {"osplatform", id.osPlatform}};
}

std::string DoublePercent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    out += c;
    // Example: "50%" becomes "50%%"; each '%' is doubled on its own, so "%%" becomes "%%%%".
    if (c == '%') out += '%';
  }
  return out;
}

Form MessageForm(const ClientIdentification& id, const OutgoingMessage& message,
                 const Romaniser& romanise) {
  std::string subjectTamil;
  std::string subjectEnglish;
  // An empty subject sends the fixed defaults in both fields, without doubling or romanising.
  if (message.subject.empty()) {
    subjectTamil = kDefaultSubjectTamil;
    subjectEnglish = kDefaultSubjectEnglish;
  } else {
    subjectTamil = DoublePercent(message.subject);
    // Romanisation works on the already doubled text.
    if (auto roman = romanise(subjectTamil)) {
      subjectEnglish = std::move(*roman);
    } else {
      // Without the matrices a Tamil subject cannot be spelled in Latin letters; the
      // default subject says more than the raw TSCII bytes would.
      subjectEnglish = HasTamilBytes(subjectTamil) ? std::string(kDefaultSubjectEnglish) : subjectTamil;
    }
  }
  // Names come from the recipient field text, so a typed address sends both names empty while the
  // address itself goes in `RecipientEmail`.
  const RecipientNames names = SplitRecipientNames(message.recipientText);

  Form form = IdentificationForm(id);
  form.push_back({"SubjectEnglish", std::move(subjectEnglish)});
  form.push_back({"SubjectTamil", std::move(subjectTamil)});
  form.push_back({"RecipientFullNameEnglish", names.english});
  form.push_back({"RecipientFullNameTamil", names.tamil});
  form.push_back({"RecipientEmail", message.recipientAddress});
  form.push_back({"IsEmailForNuvo", message.forStation ? "TRUE" : "FALSE"});
  form.push_back({"SenderEmail", message.sender.emailAddress});
  form.push_back({"SenderFullName", message.sender.fullName});
  form.push_back({"Country", CountryToSend(message.sender.country)});
  form.push_back({"City", message.sender.city});
  form.push_back({"PhoneNumber", message.sender.phoneNumber});
  form.push_back({"Message", DoublePercent(message.body)});
  return form;
}

std::optional<std::string_view> CheckRecipientAddress(std::string_view address) {
  // Emptiness is tested first, then '@'; nothing else about the address is checked.
  if (address.empty()) return "Recipient's email address no found. Please enter an email address.";
  if (address.find('@') == std::string_view::npos) {
    return "Recipient's email address is not valid. Please enter a valid email address.";
  }
  return std::nullopt;
}

std::optional<UpdateNotice> ParseUpdateReply(std::string_view reply) {
  // The first character is ignored; only indices 1 to 3 must read "YES".
  if (reply.size() < 4 || reply.substr(1, 3) != "YES") return std::nullopt;
  UpdateNotice notice;
  const std::string_view rest = reply.size() > 6 ? reply.substr(6) : std::string_view();
  const size_t close = rest.find('>');
  if (close == std::string_view::npos) {
    // Without a '>' the whole rest is the note, and the empty link is never openable.
    notice.note = std::string(rest);
  } else {
    notice.note = std::string(rest.substr(0, close));
    const std::string_view link = close + 2 < rest.size() ? rest.substr(close + 2) : std::string_view();
    notice.link = std::string(link.substr(0, link.find('>')));
  }
  notice.linkOpenable = notice.link.starts_with("http://") || notice.link.starts_with("https://");
  return notice;
}

std::string UpdateQuestion(const UpdateNotice& notice) {
  return notice.note + "\n\nYou may download it from:\n" + notice.link +
         "\n\nDo you want to open the download page now?";
}

// The reply is stored as received, with a newline appended.
std::string StationListText(std::string_view reply) { return std::string(reply) + "\n"; }

std::string ProgressText(std::string_view status) {
  std::string text(status);
  // Only the exact status "Connected." gets the sending suffix; every other status is shown
  // unchanged.
  if (status == "Connected.") text += "....sending message.";
  return text;
}

}  // namespace tavel::webmailer
