// The quiz document held by the quiz author and its ".qtd" file.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tavel/result.h"

namespace tavel::quiz {

// Separates the 16 fields of a question record. Texts are TSCII bytes in practice, so
// a field cannot carry this byte.
inline constexpr char kFieldSeparator = '\x80';
inline constexpr int kAnswerCount = 5;

// Entry 0 of the question list is a placeholder that is never saved; its text only tells
// how the document came about.
inline constexpr std::string_view kNewDocumentPlaceholder = "Properties to be added here";
inline constexpr std::string_view kReadDocumentPlaceholder = "reserved";
inline constexpr std::string_view kBlankPlaceholder = "Blank";
inline constexpr std::string_view kUntitledPath = "Untitled.qtd";

struct QuizProperties {
  std::string title;
  std::string author_name;
  std::string author_email;
  bool show_introduction = false;
  std::string introduction;  // lines separated by '\n'
  bool operator==(const QuizProperties&) const = default;
};

struct QuizPassage {
  std::string title;
  std::string text;  // lines separated by '\n'
  bool operator==(const QuizPassage&) const = default;
};

struct QuizDocument {
  QuizProperties properties;
  QuizPassage passage;
  // Entry 0 is the placeholder; entries 1 ... n are the records of questions 1 ... n.
  std::vector<std::string> questions{std::string(kNewDocumentPlaceholder)};
  // Empty while no document is open; kUntitledPath for a new, never saved document.
  std::string file_path;
  std::string version;  // "a.b.c.d", written into every saved file
  bool questions_modified = false;
  bool properties_modified = false;
  bool passage_modified = false;

  int question_count() const { return static_cast<int>(questions.size()) - 1; }
  bool any_modified() const {
    return questions_modified || properties_modified || passage_modified;
  }
  void clear_modified() { questions_modified = properties_modified = passage_modified = false; }
};

struct Answer {
  std::string text;
  std::string feedback;
  bool correct = false;
  bool operator==(const Answer&) const = default;
};

struct QuestionFields {
  std::string question;
  std::array<Answer, kAnswerCount> answers;
  bool operator==(const QuestionFields&) const = default;
  // True when nothing has been typed or ticked.
  bool blank() const { return *this == QuestionFields{}; }
};

// The program's version as four numbers, e.g. "0.1.0.0".
std::string ProgramVersion();

// A new, untitled document as the New command creates it.
QuizDocument NewQuizDocument();

// question, then per answer: text, feedback, "1"/"0". Separator bytes inside a field are
// dropped, so the record always has exactly 15 separators.
std::string Record(const QuestionFields& fields);
// Missing fields are empty; a flag is set exactly when its field begins with "1".
QuestionFields Parse(std::string_view record);
// The record of a new question: every text empty, every flag "0".
std::string BlankRecord();

// The file's bytes for `document` (CR LF line ends).
std::string QtdText(const QuizDocument& document);
// Reads the file's bytes into a new document (placeholder "reserved", modified flags
// clear, file path empty). A file that ends before a marker the reader is looking for
// is an error naming that marker.
Result<QuizDocument> ParseQtd(std::string_view text);

// Saves to `path` through a temporary file, so a failed save leaves the old file intact.
// On success the modified flags are cleared.
Status Write(QuizDocument& document, const std::filesystem::path& path);
// Replaces the document with the file's content and sets its file path. On failure the
// document is left as it was, so a later save cannot mix two files.
Status Read(QuizDocument& document, const std::filesystem::path& path);

}  // namespace tavel::quiz
