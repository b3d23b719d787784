/*
 * Reads and writes the mailer's message files and names the window after them. TavFileText writes
 * the four header lines, each ended by CR LF, and then the body. ParseTavFile splits the bytes
 * with ReadLines and matches the first four lines to those headers by position. ReadTavFile and
 * ReadBodyFile both go through ReadNamed, which unquotes the name and reshapes the error text.
 */
#include "smtpmailer/core/tav_file.h"

#include "tavel/files.h"

namespace tavel::smtpmailer {
namespace {

std::string JoinCrLf(const std::vector<std::string>& lines, size_t from) {
  std::string out;
  for (size_t i = from; i < lines.size(); ++i) {
    // Separators go only between lines: {"a","b"} gives "a\r\nb" with no trailing CR LF.
    if (i > from) out += "\r\n";
    out += lines[i];
  }
  return out;
}

}  // namespace

std::string UnquoteFileName(std::string_view name) {
  if (!name.empty() && name.front() == '"') {
    name.remove_prefix(1);
    if (!name.empty()) name.remove_suffix(1);
  }
  return std::string(name);
}

namespace {

Result<std::string> ReadNamed(std::string_view name) {
  const std::string path = UnquoteFileName(name);
  auto bytes = ReadWholeFile(path);
  if (!bytes) {
    // The reader says "path: reason"; the mailer's message puts blanks around the colon.
    std::string reason = bytes.error().message;
    const std::string prefix = path + ": ";
    // For example "m.tav: no such file" becomes "m.tav : no such file". A reason without that
    // prefix is kept whole after "m.tav : ".
    if (reason.starts_with(prefix)) reason.erase(0, prefix.size());
    return Error{path + " : " + reason};
  }
  return bytes;
}

}  // namespace

std::string TavFileText(const MailFields& f) {
  return "To:" + f.to + "\r\nCc:" + f.cc + "\r\nBcc:" + f.bcc + "\r\nSubject:" + f.subject + "\r\n" + f.body;
}

Status WriteTavFile(const std::filesystem::path& path, const MailFields& fields) {
  return WriteFileAtomically(path, TavFileText(fields));
}

std::vector<std::string> ReadLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  auto flush = [&] {
    lines.push_back(std::move(line));
    line.clear();
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      // CR LF counts as one break, and a lone CR or LF each end a line, so "a\r\r\nb" gives "a",
      // "", "b".
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      flush();
      continue;
    }
    // The length is checked before appending, so 2000 characters come as 998, 998 and 4, and a
    // line of exactly 998 stays whole.
    if (line.size() == kLinePiece) flush();
    line += c;
  }
  // A final break adds no empty line: "a\r\n" and "a" both give one line. Empty input gives none.
  if (!line.empty()) flush();
  return lines;
}

OpenedTav ParseTavFile(std::string_view bytes) {
  const std::vector<std::string> lines = ReadLines(bytes);
  OpenedTav out;
  struct Header {
    std::string_view prefix;
    std::optional<std::string> OpenedTav::*field;
  };
  constexpr Header kHeaders[] = {{"To:", &OpenedTav::to},
                                 {"Cc:", &OpenedTav::cc},
                                 {"Bcc:", &OpenedTav::bcc},
                                 {"Subject:", &OpenedTav::subject}};
  // Position decides: a second line that does not start with "Cc:" leaves cc unset and is not
  // tried as Bcc.
  for (size_t i = 0; i < 4 && i < lines.size(); ++i) {
    if (lines[i].starts_with(kHeaders[i].prefix)) {
      out.*kHeaders[i].field = lines[i].substr(kHeaders[i].prefix.size());
    }
  }
  // A file of exactly four lines leaves body unset, so a mail saved with an empty body keeps the
  // window's current body when it is opened.
  if (lines.size() > 4) out.body = JoinCrLf(lines, 4);
  return out;
}

Result<OpenedTav> ReadTavFile(std::string_view name) {
  auto bytes = ReadNamed(name);
  if (!bytes) return bytes.error();
  return ParseTavFile(*bytes);
}

Result<std::string> ReadBodyFile(std::string_view name) {
  auto bytes = ReadNamed(name);
  if (!bytes) return bytes.error();
  return JoinCrLf(ReadLines(*bytes), 0);
}

std::string BaseName(std::string_view fileName) {
  const size_t slash = fileName.find_last_of('/');
  std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  // The dot is looked for only after the last slash: "a.b/c.d.tav" gives "c.d", and a name without
  // a dot is kept whole.
  const size_t dot = base.find_last_of('.');
  return std::string(dot == std::string_view::npos ? base : base.substr(0, dot));
}

std::string CaptionFor(std::string_view fileName) {
  return BaseName(fileName) + " - " + std::string(kProgramTitle);
}

}  // namespace tavel::smtpmailer
