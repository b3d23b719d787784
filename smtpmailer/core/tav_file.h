// The SMTP mailer's message file (".tav"): four header lines, then the body as typed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavel/result.h"

namespace tavel::smtpmailer {

inline constexpr std::string_view kProgramTitle = "Quorel Mailer 3.0";
inline constexpr std::string_view kNewFileName = "NewTavel.tav";
inline constexpr size_t kLinePiece = 998;

struct MailFields {
  std::string to;
  std::string cc;
  std::string bcc;
  std::string subject;
  std::string body;  // lines separated by CR LF
  bool operator==(const MailFields&) const = default;
};

std::string TavFileText(const MailFields& fields);
Status WriteTavFile(const std::filesystem::path& path, const MailFields& fields);

// What opening a file changes; unset fields keep their text. The body is replaced only when
// the file has more than four lines.
struct OpenedTav {
  std::optional<std::string> to, cc, bcc, subject, body;
};
OpenedTav ParseTavFile(std::string_view bytes);
// `name` as the open dialog or a command line gives it: a name in double quotes loses its
// first and last character. Errors carry name + " : " + the system's text.
Result<OpenedTav> ReadTavFile(std::string_view name);

// A name in double quotes loses its first and last character.
std::string UnquoteFileName(std::string_view name);

// A plain text file loaded as the body's lines (the -F option for other files).
Result<std::string> ReadBodyFile(std::string_view name);

// Lines of a file as the mailer reads them: lines longer than 998 characters come in pieces.
std::vector<std::string> ReadLines(std::string_view bytes);

// The base name between the last "/" and the last "."; the caption built from it.
std::string BaseName(std::string_view fileName);
std::string CaptionFor(std::string_view fileName);

}  // namespace tavel::smtpmailer
