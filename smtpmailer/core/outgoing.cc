/*
 * Turns the mail fields and sender settings into an SMTP envelope and message text, and maps
 * transport events to what the window shows. EnvelopeAddresses splits an address field into bare
 * addresses. PrepareMail uses it for To, CC (plus the sender when copyMe is set) and BCC, then
 * writes the headers and the CR LF body. ReactionFor works on its own, one event at a time.
 */
#include "smtpmailer/core/outgoing.h"

#include "tavel/text.h"

namespace tavel::smtpmailer {
namespace {

// Header values come from one-line fields, the command line and the converted subject
// file; a line break in them would start a header of the sender's choosing.
std::string HeaderValue(std::string_view text) {
  std::string out(text);
  // Breaks are replaced rather than removed, so "a\r\nb" becomes "a  b".
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

void AddAddress(std::string_view entry, std::vector<std::string>& out) {
  entry = Trim(entry);
  // The last '<' is used, so "Name <a@b>" yields "a@b". A missing '>' takes everything to the end.
  const size_t open = entry.rfind('<');
  if (open != std::string_view::npos) {
    const size_t close = entry.find('>', open);
    entry = Trim(entry.substr(
        open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
  }
  // Control characters would break the SMTP command line they travel in.
  for (const char c : entry) {
    // An address with a control character is dropped whole, not cleaned.
    if (static_cast<unsigned char>(c) < 32 || c == 127) return;
  }
  if (!entry.empty()) out.emplace_back(entry);
}

}  // namespace

std::vector<std::string> EnvelopeAddresses(std::string_view field) {
  std::vector<std::string> out;
  bool quoted = false;
  bool bracket = false;
  size_t start = 0;
  for (size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    // Inside quotes or angle brackets, commas and semicolons do not split, so "\"Doe, J\" <j@x>"
    // stays one address.
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '<') bracket = true;
    if (!quoted && c == '>') bracket = false;
    if (!quoted && !bracket && (c == ',' || c == ';')) {
      AddAddress(field.substr(start, i - start), out);
      start = i + 1;
    }
  }
  // The piece after the last separator; empty pieces are dropped, so "a@b," yields one address.
  AddAddress(field.substr(start), out);
  return out;
}

PreparedMail PrepareMail(const MailFields& f, const SenderSettings& sender) {
  PreparedMail mail;
  mail.from = std::string(Trim(sender.email));
  std::string cc = f.cc;
  // With an empty CC this starts with a comma; the empty first piece is dropped from the envelope.
  if (sender.copyMe) cc += "," + sender.email;
  // BCC addresses enter only the envelope; no header below carries them.
  for (const std::string_view field : {std::string_view(f.to), std::string_view(cc), std::string_view(f.bcc)}) {
    for (auto& address : EnvelopeAddresses(field)) mail.recipients.push_back(std::move(address));
  }

  std::string& d = mail.data;
  auto header = [&d](std::string_view name, std::string_view value) {
    d += name;
    d += ": ";
    d += HeaderValue(value);
    d += "\r\n";
  };
  header("From", sender.name + "<" + sender.email + ">");
  header("To", f.to);
  header("CC", cc);
  // An empty subject leaves out the Subject header entirely.
  if (!f.subject.empty()) header("Subject", f.subject);
  header("X-Mailer", kProgramName);
  header("Mime-Version", "1.0");
  header("Content-Type", "text/plain; charset=us-ascii");
  d += "\r\n";
  // Every body line ends with CR LF; the transport adds the dot-stuffing and the final ".".
  const std::vector<std::string> lines = ReadLines(f.body);
  for (const auto& line : lines) {
    d += line;
    d += "\r\n";
  }
  return mail;
}

// Only Success sets unlockTo. A Status event updates the status line and does not end the send;
// every other kind sets finished.
EventReaction ReactionFor(const SmtpEvent& event, AfterSending afterSending) {
  EventReaction r;
  switch (event.kind) {
    case SmtpEventKind::Status:
      r.status = event.text;
      break;
    case SmtpEventKind::Success:
      r.status = "Message Sent Successfully !";
      if (afterSending == AfterSending::PopUpMessage) r.box = "Message Sent Successfully !";
      r.finished = true;
      r.unlockTo = true;
      break;
    case SmtpEventKind::ConnectionFailed:
      r.status = "Cannot Establish Connection with Mail Server. Send Aborted !";
      r.finished = true;
      break;
    case SmtpEventKind::Failure:
      r.box = "Failure";
      // Without text, the status stays empty and only the box is shown.
      if (!event.text.empty()) r.status = event.text;
      r.finished = true;
      break;
    case SmtpEventKind::ConnectionRequired:
      r.box = "Connection Required !";
      r.finished = true;
      break;
    case SmtpEventKind::InvalidHost:
      r.box =
          "A connection could not be established with your SMTP server. You may want to check the "
          "SMTP setting. Click \"amaippu\" and enter your SMTP server name.";
      r.finished = true;
      break;
  }
  return r;
}

}  // namespace tavel::smtpmailer
