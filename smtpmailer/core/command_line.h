// The SMTP mailer's command line: "-" + letter + value options, or a bare file name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "smtpmailer/core/tav_file.h"

namespace tavel::smtpmailer {

struct CommandLineOption {
  char letter;  // upper case: T C B S M F N
  std::string value;
  bool operator==(const CommandLineOption&) const = default;
};

// Each option's value runs up to the next " -". A line that does not begin with "-" is a
// file name, as for -F.
std::vector<CommandLineOption> ParseCommandLine(std::string_view line);

// A -F file whose name contains ".tav" or ".TAV" is opened as a message file; any other
// file is loaded as the body.
bool IsMessageFileName(std::string_view name);

// The fields after the options were applied left to right, reading files as -F asks.
struct CommandLineResult {
  MailFields fields;
  bool toReadOnly = false;
  bool focusBody = false;
  std::string currentFile;        // set when a message file was opened
  std::vector<std::string> errors;  // files that could not be read
};
CommandLineResult ApplyCommandLine(std::string_view line, MailFields start);

}  // namespace tavel::smtpmailer
