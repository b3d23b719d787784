// The mail the SMTP mailer hands to the transport: envelope and message bytes, and the
// window's reactions to the transport's events.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "smtpmailer/core/sender_settings.h"
#include "smtpmailer/core/tav_file.h"

namespace tavel::smtpmailer {

inline constexpr std::string_view kProgramName = "Quorel Mailer 3.0 (Win32)";
inline constexpr std::string_view kGreetingIdentity = "tavelmailer";
// Used when no SMTP server is set: a mail server on this machine.
inline constexpr std::string_view kDefaultSmtpServer = "localhost";

struct PreparedMail {
  std::string from;                     // envelope sender
  std::vector<std::string> recipients;  // To, then Cc (with the sender when copying), then Bcc
  std::string data;                     // header lines, empty line, body lines, CR LF ended
};

// The addresses of one To, Cc or Bcc field: entries separated by "," or ";" (outside quotes
// and angle brackets); "name <address>" gives the address inside the brackets.
std::vector<std::string> EnvelopeAddresses(std::string_view field);

PreparedMail PrepareMail(const MailFields& fields, const SenderSettings& sender);

// Messages of the send button.
inline constexpr std::string_view kNoRecipient = "At least one email recepient must be entered in the 'To:' field";
inline constexpr std::string_view kSenderInvalidTitle = "Quorel Tavel Mailer";
inline constexpr std::string_view kSenderInvalid =
    "Your email information is not available or invalid. Quorel Tavel needs to know your Full Name "
    "and Email Address in order deliver your mails.  Click OK and enter the information in the "
    "space provided.";
inline constexpr std::string_view kConvertingSubject = "Setting subject to 7bit ASCII...";
inline constexpr std::string_view kNoControlPanel =
    "Quorel Tavel not running ! Text cannot be converted to your default encoding.";
inline constexpr std::string_view kConnecting = "Connecting to Mail Server";
inline constexpr std::string_view kConnectedSending = "Connected....Sending message.";
// The failure's text when the user stopped the send.
inline constexpr std::string_view kSendCancelled = "Send cancelled";

// The transport's events.
enum class SmtpEventKind { Status, Success, Failure, ConnectionFailed, ConnectionRequired, InvalidHost };
struct SmtpEvent {
  SmtpEventKind kind;
  std::string text;  // the status text, or the transport's detail for the other kinds
};

// What the window does for an event: status panel 0, a message box, and whether the send
// is over (send button enabled again, cursor restored).
struct EventReaction {
  std::string status;  // empty: panel unchanged
  std::string box;     // empty: no box
  bool finished = false;
  bool unlockTo = false;  // a successful send makes the To field editable again
};
EventReaction ReactionFor(const SmtpEvent& event, AfterSending afterSending);

}  // namespace tavel::smtpmailer
