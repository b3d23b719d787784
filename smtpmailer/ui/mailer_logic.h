// What the mailer window decides without Qt: its encoding code, the current file and the
// caption, whether a send may start, and the course of a send with the status texts it
// showed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "smtpmailer/core/outgoing.h"
#include "smtpmailer/core/sender_settings.h"
#include "smtpmailer/core/tav_file.h"

namespace tavel::smtpmailer {

// The engine's encoding numbers as the mailer's codes: 49200 + encoding.
inline constexpr int kEncodingCodeBase = 49200;

enum class SendCheck { Go, NoRecipient, SenderInvalid };
SendCheck CheckSend(std::string_view to, const SenderSettings& sender);

class MailerLogic {
 public:
  explicit MailerLogic(int charSet) : encodingCode_(kEncodingCodeBase + charSet) {}

  int encodingCode() const { return encodingCode_; }
  int encoding() const { return encodingCode_ - kEncodingCodeBase; }
  // The engine's notification: the new encoding number.
  void SetEncoding(int charSet) { encodingCode_ = kEncodingCodeBase + charSet; }

  const std::string& currentFile() const { return currentFile_; }
  void SetCurrentFile(std::string file) { currentFile_ = std::move(file); }
  std::string caption() const { return CaptionFor(currentFile_); }
  // "&Save" asks for a name only for a new message; "Save &As" always does.
  bool SaveAsksForName(bool saveAs) const { return saveAs || currentFile_ == kNewFileName; }
  // The name the save dialog is pre-filled with: none for a new message.
  std::string SaveDialogName() const { return currentFile_ == kNewFileName ? std::string() : currentFile_; }

  bool toReadOnly() const { return toReadOnly_; }
  void LockTo() { toReadOnly_ = true; }

  // The status panel's texts, in the order shown since the window opened.
  void ShowStatus(std::string text) { statusTexts_.push_back(std::move(text)); }
  const std::vector<std::string>& statusTexts() const { return statusTexts_; }
  std::string status() const { return statusTexts_.empty() ? std::string() : statusTexts_.back(); }

  bool sending() const { return sending_; }
  void SendStarted() { sending_ = true; }
  // A send that ends before the transport ran (the password was not given).
  void SendAbandoned() { sending_ = false; }
  // The transport's event: what the window shows; a final event ends the send, and a
  // success unlocks the To field. A cancelled send shows no box. Events after the end
  // are ignored.
  EventReaction OnEvent(const SmtpEvent& event, AfterSending afterSending);

 private:
  int encodingCode_;
  std::string currentFile_{kNewFileName};
  std::vector<std::string> statusTexts_;
  bool toReadOnly_ = false;
  bool sending_ = false;
};

}  // namespace tavel::smtpmailer
