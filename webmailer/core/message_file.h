// The web mailer's message files (".tavl", ".eml", ".sta" written alike; the SMTP mailer's
// ".tav" read the old way) and the decision whether the open message may be discarded.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavel/result.h"
#include "webmailer/core/contacts.h"

namespace tavel::webmailer {

inline constexpr std::string_view kAppTitle = "Nuvoyudan Tamizil...";
inline constexpr std::string_view kFileFilter =
    "Quorel Tavel Mailer File (*.tavl)|*.tavl|Outlook Express Mail File (*.eml)|*.eml|"
    "Eudora Stationery (*.sta)|*.sta|Old Quorel Mailer File (*.tav)|*.tav|All Files (*.*)|*.*";
inline constexpr std::string_view kDefaultExtension = ".tavl";

struct MessageSender {
  std::string nameEnglish;   // setting "NameEnglish"
  std::string emailAddress;  // setting "EmailAddress"
};

// The bytes of a message file; `body` is plain text with CR LF line breaks.
std::string MessageFileText(const MessageSender& sender, std::string_view recipientAddress,
                            std::string_view subject, std::string_view body);
Status WriteMessageFile(const std::filesystem::path& path, const MessageSender& sender,
                        std::string_view recipientAddress, std::string_view subject,
                        std::string_view body);

// What opening a message file does to the window's fields; an unset field stays as it is.
struct OpenedMessage {
  std::optional<std::string> recipient;  // the recipient field becomes editable and shows it
  std::optional<std::string> subject;
  std::optional<std::string> body;           // replaces the body
  std::vector<std::string> appendedLines;    // old ".tav" files add their lines to the body
};

// `oldFormat` for files whose extension is exactly ".tav".
OpenedMessage ParseMessageFile(std::string_view bytes, bool oldFormat, const ContactBook& contacts);
Result<OpenedMessage> ReadMessageFile(const std::filesystem::path& path, const ContactBook& contacts);

// Soft line breaks removed, "=" and two hexadecimal digits turned into their byte; anything
// else is kept as it stands.
std::string DecodeQuotedPrintable(std::string_view text);

// True when any byte is 128 or more (the text holds Tamil).
bool HasTamilBytes(std::string_view text);

// The window caption for a message file.
std::string CaptionFor(const std::filesystem::path& path);

// Offering to save before the message is cleared.
enum class SaveAnswer { Yes, No, Cancel };
class DiscardPrompts {
 public:
  virtual ~DiscardPrompts() = default;
  virtual SaveAnswer AskSaveChanges() = 0;  // Yes, No, Cancel
  virtual bool ConfirmLoseChanges() = 0;    // Yes, No
  // Writes to the current file, or asks for a name when untitled; false when the dialog
  // was cancelled or the file could not be written.
  virtual bool SaveMessage() = 0;
};
inline constexpr std::string_view kSaveChangesQuestion =
    "Do you want to save the changes made in the current message?";
inline constexpr std::string_view kLoseChangesQuestion = "Are you sure it's ok to loose all your changes?";

// True when the window may clear the message (and close).
bool ConfirmDiscard(bool modified, DiscardPrompts& prompts);

}  // namespace tavel::webmailer
