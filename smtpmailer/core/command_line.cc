/*
 * Turns the mailer's command line into a list of letter and value options, then applies them to
 * the mail fields. ParseCommandLine only splits the line. ApplyCommandLine walks the options left
 * to right, so a later option overwrites what an earlier one set. For -F it either opens a .tav
 * message file or reads a plain body file. A file that cannot be read adds to errors rather than
 * stopping the rest.
 */
#include "smtpmailer/core/command_line.h"

#include <cctype>

#include "tavel/text.h"

namespace tavel::smtpmailer {

std::vector<CommandLineOption> ParseCommandLine(std::string_view line) {
  line = TrimBlanks(line);
  std::vector<CommandLineOption> options;
  if (line.empty()) return options;
  if (line.front() != '-') {
    // The whole line, spaces included, becomes one file name.
    options.push_back({'F', std::string(line)});
    return options;
  }
  size_t pos = 0;
  while (pos < line.size()) {
    if (pos + 1 >= line.size()) break;  // a lone "-" at the end
    // Upper-cased, so "-t" and "-T" are the same option.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(line[pos + 1])));
    // The search starts after the option's own dash. Example: "-T a@b -S hi" gives next=6 and
    // "a@b"; pos becomes 7, then 'S' takes the rest, "hi".
    const size_t next = line.find(" -", pos + 2);
    // The last option takes the rest of the line, so "-T a -S word" keeps its subject.
    const std::string_view value =
        line.substr(pos + 2, next == std::string_view::npos ? std::string_view::npos : next - pos - 2);
    options.push_back({letter, std::string(TrimBlanks(value))});
    if (next == std::string_view::npos) break;
    // next is the space before the dash, so pos lands on the dash.
    pos = next + 1;
  }
  return options;
}

bool IsMessageFileName(std::string_view name) {
  return name.find(".tav") != std::string_view::npos || name.find(".TAV") != std::string_view::npos;
}

CommandLineResult ApplyCommandLine(std::string_view line, MailFields start) {
  CommandLineResult result;
  result.fields = std::move(start);
  // Any non-blank line sets this, even one whose options are all unknown.
  result.focusBody = !TrimBlanks(line).empty();
  MailFields& f = result.fields;
  for (const CommandLineOption& option : ParseCommandLine(line)) {
    switch (option.letter) {
      case 'T': f.to = option.value; break;
      case 'C': f.cc = option.value; break;
      case 'B': f.bcc = option.value; break;
      case 'S': f.subject = option.value; break;
      case 'M': f.body = option.value; break;
      case 'N': result.toReadOnly = true; break;
      case 'F': {
        if (IsMessageFileName(option.value)) {
          auto opened = ReadTavFile(option.value);
          if (!opened) {
            result.errors.push_back(opened.error().message);
            break;
          }
          // Only the fields the file actually holds replace those already set.
          if (opened->to) f.to = *opened->to;
          if (opened->cc) f.cc = *opened->cc;
          if (opened->bcc) f.bcc = *opened->bcc;
          if (opened->subject) f.subject = *opened->subject;
          if (opened->body) f.body = *opened->body;
          result.currentFile = UnquoteFileName(option.value);
        } else {
          auto body = ReadBodyFile(option.value);
          if (body) {
            f.body = std::move(*body);
          } else {
            result.errors.push_back(body.error().message);
          }
        }
        break;
      }
      default: break;  // unknown letters are ignored
    }
  }
  return result;
}

}  // namespace tavel::smtpmailer
