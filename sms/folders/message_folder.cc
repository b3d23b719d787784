/*
 * Turns outgoing messages into one-line records in braces, reads them back, and keeps a folder
 * file of such records in memory. BuildRecord writes a record, AppendRecord adds it to the end of
 * a folder file, and MessageFolder::Load reads the file into owned lines. ListLines parses each
 * line with ParseRecord and formats it with ListLine. The parser walks a line with Cursor, whose
 * reads all stop at the line's end, so a cut or garbled record gives partly filled fields. Delete
 * rewrites the file first and drops the line in memory only after that succeeds, so lines_ and the
 * file stay in step.
 */
#include "sms/folders/message_folder.h"

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "tavel/files.h"
#include "tavel/text.h"

namespace tavel::sms {
namespace {

// Walks one record line; every read stops at the end of the line.
class Cursor {
 public:
  explicit Cursor(std::string_view line) : line_(line) {}
  bool done() const { return pos_ >= line_.size(); }
  char peek() const { return line_[pos_]; }
  void skip() { ++pos_; }
  // Moves to just after the next c, or to the end of the line if there is none.
  void SkipPast(char c) {
    while (!done() && line_[pos_] != c) ++pos_;
    if (!done()) ++pos_;
  }
  void SkipTo(char c) {
    while (!done() && line_[pos_] != c) ++pos_;
  }
  // The text up to the next '}' (or the end), leaving the cursor after the '}'.
  std::string_view TakeValue() {
    const size_t start = pos_;
    SkipTo('}');
    std::string_view value = line_.substr(start, pos_ - start);
    if (!done()) ++pos_;
    return value;
  }
  // Decimal digits up to the next '{' or '}'; anything else is ignored.
  size_t TakeCount() {
    size_t count = 0;
    while (!done() && line_[pos_] != '{' && line_[pos_] != '}') {
      const char c = line_[pos_++];
      // A digit is added only while count is below the line length, so a long run of digits stops
      // growing. For "{R99999999999999999999999{x" (27 characters) count reaches 99 and stays
      // there, and the recipient loop then ends at the line's end.
      if (c >= '0' && c <= '9' && count < line_.size()) count = count * 10 + (c - '0');
    }
    return count;
  }

 private:
  std::string_view line_;
  size_t pos_ = 0;
};

}  // namespace

std::string BuildRecord(const OutgoingRecord& message, const std::tm& when) {
  char date[32];
  // tm_year counts from 1900, so 2004 gives 104 and % 100 leaves 04; tm_mon is zero-based, hence +
  // 1. Example: 5 March 2004 at 14:07 gives 05-03-04 14:07.
  std::snprintf(date, sizeof date, "%02d-%02d-%02d %02d:%02d", when.tm_mday, when.tm_mon + 1,
                when.tm_year % 100, when.tm_hour, when.tm_min);
  std::string record = "{V" + message.version + "}{D" + date + "}{T";
  for (const auto& line : message.tamil) record += "{" + line + "}";
  // The English lines sit inside their own brace pair, each as {E...}; with no lines the pair
  // stays empty as {}.
  record += "}{";
  for (auto line : SplitLines(message.english)) {
    record += "{E";
    record += line;
    record += "}";
  }
  record += "}{R" + std::to_string(message.recipients.size());
  for (const auto& entry : message.recipients) record += "{" + entry + "}";
  record += "}{F";
  record += message.picture ? '1' : '0';
  record += message.text ? '1' : '0';
  record += message.signature ? '1' : '0';
  record += "}\n";
  return record;
}

MESGREC ParseRecord(std::string_view line) {
  MESGREC record;
  Cursor cursor(line);
  // Anything before the first brace is skipped. Each pass reads one character at field level: a
  // field letter runs its reader, which leaves the cursor after that field's closing brace, and
  // any other character, braces included, is stepped over.
  cursor.SkipTo('{');
  while (!cursor.done()) {
    const char c = cursor.peek();
    cursor.skip();
    switch (c) {
      case 'V': record.version = cursor.TakeValue(); break;
      case 'D': record.date = cursor.TakeValue(); break;
      case 'F': record.flags = cursor.TakeValue(); break;
      case 'E':
        if (!record.text.empty()) record.text += "\r\n";
        record.text += cursor.TakeValue();
        break;
      case 'T':
        // Steps past the brace that opens the first Tamil line. Each of the four lines is then
        // read up to its '}', and the '{' of the next is skipped, so "{T{abc" fills the first line
        // with abc and leaves the rest empty.
        cursor.SkipPast('{');
        for (auto& tamil : record.tamil) {
          tamil = cursor.TakeValue();
          if (&tamil != &record.tamil.back() && !cursor.done() && cursor.peek() == '{') cursor.skip();
        }
        break;
      case 'R': {
        // The stated count only limits the loop and the entries actually present decide the
        // result: "{R5{a}{b}" gives two recipients because the line ends first.
        const size_t count = cursor.TakeCount();
        for (size_t i = 0; i < count && !cursor.done(); ++i) {
          if (cursor.peek() == '{') cursor.skip();
          record.recipients.emplace_back(cursor.TakeValue());
        }
        break;
      }
      default: break;  // braces between fields and anything unknown
    }
  }
  return record;
}

std::string ListLine(const MESGREC& record) {
  std::string recipient = record.recipients.empty() ? "" : record.recipients.front();
  // Cuts or pads the first recipient to exactly 25 characters; with no recipient the column is 25
  // spaces.
  recipient.resize(25, ' ');
  return record.date + " | " + recipient + "...  | " + record.tamil[0] + " " + record.tamil[1] +
         "...";
}

std::string_view RecipientNumber(std::string_view entry) {
  return entry.substr(0, entry.find(','));
}

bool HasContent(const OutgoingRecord& message) {
  for (const auto& line : message.tamil) {
    if (!line.empty()) return true;
  }
  return !message.english.empty();
}

Status AppendRecord(const std::filesystem::path& folder, std::string_view record) {
  std::ofstream out(folder, std::ios::binary | std::ios::app);
  if (out) out.write(record.data(), static_cast<std::streamsize>(record.size()));
  if (out) out.close();
  // A failed open, write or close all leave the stream failed, so each reports the same error.
  if (!out) return Error{"Cannot open file " + folder.string()};
  return Ok();
}

Result<MessageFolder> MessageFolder::Load(const std::filesystem::path& path) {
  auto content = ReadWholeFile(path);
  if (!content) {
    return Error{"The folder " + path.string() + " does not exist or has not been created"};
  }
  MessageFolder folder;
  folder.path_ = path;
  // Lines are copied into owned strings, since content is local and goes away when Load returns.
  for (auto line : SplitLines(*content)) folder.lines_.emplace_back(line);
  return folder;
}

std::vector<std::string> MessageFolder::ListLines() const {
  std::vector<std::string> list;
  list.reserve(lines_.size());
  // Each record is parsed again on every call; nothing is cached.
  for (const auto& line : lines_) list.push_back(ListLine(ParseRecord(line)));
  return list;
}

Status MessageFolder::Delete(size_t index) {
  if (index >= lines_.size()) return Error{"No message selected"};
  std::string content;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i != index) content += lines_[i] + "\n";
  }
  // The file is rewritten before the line is erased, so a failed write leaves both the file and
  // lines_ unchanged. Deleting the last record writes an empty file, which still loads.
  if (auto written = WriteFileAtomically(path_, content); !written) {
    return Error{"Cannot open file " + path_.string()};
  }
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
  return Ok();
}

}  // namespace tavel::sms
