/*
 * Writes message files as mail-style text and reads them back in two formats. In the mail format
 * the headers end at the first empty line, and the body after it is decoded from quoted-printable.
 * In the old format the first four lines may hold headers and every later line is appended to the
 * body. ReadMessageFile picks the format from the file extension alone. The file also holds the
 * quoted-printable decoder, the Tamil-byte test, the window caption and the save-before-discard
 * decision driven by DiscardPrompts.
 */
#include "webmailer/core/message_file.h"

#include "tavel/files.h"
#include "tavel/text.h"

namespace tavel::webmailer {
namespace {

bool Contains(std::string_view line, std::string_view what) {
  return line.find(what) != std::string_view::npos;
}

// Returns the text from position count on, or an empty string when the line is no longer than
// count, so a short line never reaches substr out of range.
std::string After(std::string_view line, size_t count) {
  return count < line.size() ? std::string(line.substr(count)) : std::string();
}

void ParseOldFormat(const std::vector<std::string>& lines, OpenedMessage& out) {
  // Only the first four lines are searched for headers, and a line with neither marker is skipped.
  // After cuts by the marker's length from the start of the line, not from where the marker was
  // found.
  for (size_t i = 0; i < lines.size() && i < 4; ++i) {
    if (Contains(lines[i], "To:")) {
      // Three bytes are skipped, so "To: Ravi" keeps its leading space.
      out.recipient = After(lines[i], 3);
    } else if (Contains(lines[i], "Subject:")) {
      out.subject = After(lines[i], 8);
    }
  }
  // Lines from the fifth on always become appended lines, even when they look like headers.
  for (size_t i = 4; i < lines.size(); ++i) out.appendedLines.push_back(lines[i]);
}

void ParseMailFormat(const std::vector<std::string>& lines, const ContactBook& contacts,
                     OpenedMessage& out) {
  // When there is no empty line, body stays unset and only the headers found change the window.
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) {
      // Every line after the first empty line joins the body, later empty lines included; for
      // example, "a" followed by "" joins to "a\r\n" before decoding.
      const std::vector<std::string> body(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, lines.end());
      out.body = DecodeQuotedPrintable(JoinLines(body));
      return;
    }
    // A subject line is only a subject, even when its text holds "To:"; otherwise a saved
    // subject such as "To: Ravi" would replace the recipient when the file is reopened.
    if (line.starts_with("Subject:")) {
      out.subject = std::string(Trim(After(line, 8)));
    } else if (Contains(line, "To:")) {
      // Four bytes are cut, the marker and one space, matching the "To: " line that
      // MessageFileText writes. A contact display name, when the book has one, replaces the
      // address.
      std::string recipient = After(line, 4);
      std::string display = contacts.LookupDisplayName(recipient);
      out.recipient = display.empty() ? std::move(recipient) : std::move(display);
    } else if (Contains(line, "Subject:")) {
      out.subject = std::string(Trim(After(line, 8)));
    }
  }
}

}  // namespace

std::string MessageFileText(const MessageSender& sender, std::string_view recipientAddress,
                            std::string_view subject, std::string_view body) {
  std::string out;
  // Each call appends its text and then CR LF, so every header line and the body end in CR LF.
  auto line = [&out](std::string_view text) {
    out += text;
    out += "\r\n";
  };
  line("From: \"" + sender.nameEnglish + "\" <" + sender.emailAddress + ">");
  line("To: " + std::string(recipientAddress));
  line("Subject: " + std::string(Trim(subject)));
  line("MIME-Version: 1.0");
  line("Content-Type: text/plain;");
  line("\tcharset=\"x-user-defined\"");
  line("X-Priority: 3");
  line("X-MSMail-Priority: Normal");
  // The extra line feed makes the empty line that ends the headers.
  line("X-Unsent: 1\n");
  line(body);
  return out;
}

Status WriteMessageFile(const std::filesystem::path& path, const MessageSender& sender,
                        std::string_view recipientAddress, std::string_view subject,
                        std::string_view body) {
  return WriteFileAtomically(path, MessageFileText(sender, recipientAddress, subject, body));
}

OpenedMessage ParseMessageFile(std::string_view bytes, bool oldFormat, const ContactBook& contacts) {
  OpenedMessage out;
  const std::vector<std::string> lines = SplitLinesCopied(bytes);
  if (oldFormat) {
    ParseOldFormat(lines, out);
  } else {
    ParseMailFormat(lines, contacts, out);
  }
  return out;
}

Result<OpenedMessage> ReadMessageFile(const std::filesystem::path& path, const ContactBook& contacts) {
  auto bytes = ReadWholeFile(path);
  if (!bytes) return bytes.error();
  // Only the exact extension ".tav" selects the old format; ".TAV" and ".tavl" are read as mail
  // format.
  return ParseMessageFile(*bytes, path.extension() == ".tav", contacts);
}

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') {
      out += text[i];
      continue;
    }
    // A soft line break: "=" followed by CR LF is dropped together with the line end.
    if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
      i += 2;
    } else if (i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r')) {
      i += 1;
    } else if (i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
               HexDigitValue(text[i + 2]) >= 0) {
      // For example, "=41" becomes the byte 4 * 16 + 1 = 65.
      out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
      i += 2;
    } else {
      // An "=" at the very end, or one not followed by two hexadecimal digits, is kept as it is.
      out += '=';
    }
  }
  return out;
}

bool HasTamilBytes(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 128) return true;
  }
  return false;
}

std::string CaptionFor(const std::filesystem::path& path) {
  return std::string(kAppTitle) + " - " + path.filename().string();
}

bool ConfirmDiscard(bool modified, DiscardPrompts& prompts) {
  // An unmodified message is discarded without asking.
  if (!modified) return true;
  switch (prompts.AskSaveChanges()) {
    case SaveAnswer::Cancel:
      return false;
    case SaveAnswer::No:
      // Answering No still asks once more; declining there keeps the message.
      return prompts.ConfirmLoseChanges();
    case SaveAnswer::Yes:
      // The save decides: a cancelled or failed save keeps the message.
      return prompts.SaveMessage();
  }
  // Reached only for a SaveAnswer value outside the three named ones.
  return false;
}

}  // namespace tavel::webmailer
