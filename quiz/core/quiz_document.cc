#include "quiz/core/quiz_document.h"

#include <utility>

#include "tavel/files.h"

#ifndef TAVEL_QUIZ_VERSION
#define TAVEL_QUIZ_VERSION "0.0.0.0"
#endif

namespace tavel::quiz {
namespace {

constexpr std::string_view kVersionPrefix = "Quorel Tutor Version ";
constexpr std::string_view kIntroBegin = "<IntroText>";
constexpr std::string_view kIntroEnd = "</IntroText>";
constexpr std::string_view kReadingBegin = "<Reading>";
constexpr std::string_view kReadingEnd = "</Reading>";
constexpr std::string_view kDataBegin = "<QData>";
constexpr std::string_view kDataEnd = "</QData>";
constexpr std::string_view kRecordBegin = "<QI>";
constexpr std::string_view kRecordEnd = "</QI>";

// Splits a text at its line breaks; an empty text has no lines. A CR before a break stays
// with its line: the reader takes exactly one CR off each line, so it comes back as typed.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  if (text.empty()) return lines;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

void AppendLine(std::string& out, std::string_view line) {
  out += line;
  out += "\r\n";
}

// A one-line text must not spill onto the next line of the file, where it would be read
// as the following item.
void AppendSingleLine(std::string& out, std::string_view text) {
  bool first = true;
  for (std::string_view piece : SplitLines(text)) {
    if (!first) {
      if (out.ends_with('\r')) out.pop_back();
      out += ' ';
    }
    out += piece;
    first = false;
  }
  out += "\r\n";
}

void AppendLines(std::string& out, std::string_view text) {
  for (std::string_view line : SplitLines(text)) AppendLine(out, line);
}

// Hands out the file's lines without their line ends; the last line may lack one.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end + 1;
    return true;
  }

  // Skips to the next line that begins with `marker`.
  bool SkipTo(std::string_view marker) {
    std::string_view line;
    while (Next(line)) {
      if (line.starts_with(marker)) return true;
    }
    return false;
  }

  // Collects the lines before the next one that begins with `end_marker`, joined by "\n".
  bool CollectUntil(std::string_view end_marker, std::string& out) {
    std::string_view line;
    bool first = true;
    while (Next(line)) {
      if (line.starts_with(end_marker)) return true;
      if (!first) out += '\n';
      out += line;
      first = false;
    }
    return false;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

Error EndsBefore(std::string_view marker) {
  return Error{"the file ends before \"" + std::string(marker) + "\""};
}

}  // namespace

std::string ProgramVersion() { return TAVEL_QUIZ_VERSION; }

QuizDocument NewQuizDocument() {
  QuizDocument document;
  document.questions = {std::string(kNewDocumentPlaceholder)};
  document.file_path = std::string(kUntitledPath);
  document.version = ProgramVersion();
  document.questions_modified = true;
  return document;
}

std::string Record(const QuestionFields& fields) {
  std::string record;
  auto add = [&record](std::string_view field) {
    for (char c : field) {
      if (c != kFieldSeparator) record += c;
    }
  };
  add(fields.question);
  for (const Answer& answer : fields.answers) {
    record += kFieldSeparator;
    add(answer.text);
    record += kFieldSeparator;
    add(answer.feedback);
    record += kFieldSeparator;
    record += answer.correct ? '1' : '0';
  }
  return record;
}

QuestionFields Parse(std::string_view record) {
  QuestionFields fields;
  size_t pos = 0;
  // The next field; empty once the record is used up.
  auto next = [&]() -> std::string_view {
    if (pos > record.size()) return {};
    size_t end = record.find(kFieldSeparator, pos);
    if (end == std::string_view::npos) end = record.size();
    std::string_view field = record.substr(pos, end - pos);
    pos = end + 1;
    return field;
  };
  fields.question = next();
  for (Answer& answer : fields.answers) {
    answer.text = next();
    answer.feedback = next();
    answer.correct = next().starts_with('1');
  }
  return fields;
}

std::string BlankRecord() { return Record(QuestionFields{}); }

std::string QtdText(const QuizDocument& document) {
  std::string out;
  AppendLine(out, std::string(kVersionPrefix) +
                      (document.version.empty() ? ProgramVersion() : document.version));
  AppendSingleLine(out, document.properties.title);
  AppendSingleLine(out, document.properties.author_name);
  AppendSingleLine(out, document.properties.author_email);
  AppendLine(out, document.properties.show_introduction ? "1" : "0");
  AppendLine(out, kIntroBegin);
  AppendLines(out, document.properties.introduction);
  AppendLine(out, kIntroEnd);
  AppendLine(out, kReadingBegin);
  AppendSingleLine(out, document.passage.title);
  AppendLines(out, document.passage.text);
  AppendLine(out, kReadingEnd);
  AppendLine(out, kDataBegin);
  for (size_t i = 1; i < document.questions.size(); ++i) {
    AppendLine(out, kRecordBegin);
    AppendLines(out, document.questions[i]);
    AppendLine(out, kRecordEnd);
  }
  AppendLine(out, kDataEnd);
  return out;
}

Result<QuizDocument> ParseQtd(std::string_view text) {
  QuizDocument document;
  document.version = ProgramVersion();
  LineReader reader(text);
  std::string_view line;
  // The version line is not interpreted: every version is read the same way.
  std::string_view head[5];
  for (std::string_view& item : head) {
    if (!reader.Next(item)) return EndsBefore(kIntroBegin);
  }
  document.properties.title = head[1];
  document.properties.author_name = head[2];
  document.properties.author_email = head[3];
  document.properties.show_introduction = head[4].starts_with('1');

  if (!reader.SkipTo(kIntroBegin)) return EndsBefore(kIntroBegin);
  if (!reader.CollectUntil(kIntroEnd, document.properties.introduction)) return EndsBefore(kIntroEnd);

  if (!reader.SkipTo(kReadingBegin)) return EndsBefore(kReadingBegin);
  if (!reader.Next(line)) return EndsBefore(kReadingEnd);
  document.passage.title = line;
  if (!reader.CollectUntil(kReadingEnd, document.passage.text)) return EndsBefore(kReadingEnd);

  document.questions = {std::string(kReadDocumentPlaceholder)};
  if (!reader.SkipTo(kDataBegin)) return EndsBefore(kDataBegin);
  while (true) {
    if (!reader.Next(line)) return EndsBefore(kDataEnd);
    if (line.starts_with(kDataEnd)) break;
    // Anything between records is skipped; only "<QI>" opens a record.
    if (!line.starts_with(kRecordBegin)) continue;
    // The lines of a record are the line breaks typed into its fields.
    std::string record;
    if (!reader.CollectUntil(kRecordEnd, record)) return EndsBefore(kRecordEnd);
    document.questions.push_back(std::move(record));
  }
  return document;
}

Status Write(QuizDocument& document, const std::filesystem::path& path) {
  Status written = WriteFileAtomically(path, QtdText(document));
  if (!written) return Error{"Error opening file " + path.string()};
  document.clear_modified();
  return Ok();
}

Status Read(QuizDocument& document, const std::filesystem::path& path) {
  Result<std::string> bytes = ReadWholeFile(path);
  if (!bytes) return Error{"Error opening file " + path.string()};
  Result<QuizDocument> parsed = ParseQtd(*bytes);
  if (!parsed) return Error{"Error reading file " + path.string() + ": " + parsed.error().message};
  document = std::move(*parsed);
  document.file_path = path.string();
  return Ok();
}

}  // namespace tavel::quiz
