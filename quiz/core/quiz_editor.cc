/*
 * Implements the quiz author's editing commands on one QuizDocument and on the question shown in
 * the form. shown_ holds the fields of question shown_number_, which can be one past the last
 * stored question when a new question is being typed. Show parses a record into shown_, and
 * EditShown changes only shown_. Commit then stores shown_ back as a record through StoreAt, which
 * appends when the number is one past the end. Navigation, clipboard and save commands work
 * through these steps and set modified flags only when stored text actually changes.
 */
#include "quiz/core/quiz_editor.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <utility>

namespace tavel::quiz {
namespace {

Outcome Beep(std::string_view status) {
  Outcome outcome;
  outcome.beep = true;
  outcome.status = status;
  return outcome;
}

Outcome Message(std::string text) {
  Outcome outcome;
  outcome.message = std::move(text);
  return outcome;
}

}  // namespace

void QuizEditor::SetProperties(const QuizProperties& properties) {
  if (properties == document_.properties) return;
  document_.properties = properties;
  document_.properties_modified = true;
}

void QuizEditor::SetPassage(const QuizPassage& passage) {
  if (passage == document_.passage) return;
  document_.passage = passage;
  document_.passage_modified = true;
}

void QuizEditor::EditShown(const QuestionFields& fields) {
  if (fields == shown_) return;
  shown_ = fields;
  document_.questions_modified = true;
}

// Numbers past the last question show a blank new question one past the end. For example, with 3
// questions (list size 4), Show(9) shows blank question 4. With no questions, every number shows
// blank question 1.
void QuizEditor::Show(int number) {
  // Entry 0 is the placeholder, never a question.
  number = std::max(number, 1);
  const int count = static_cast<int>(document_.questions.size());
  if (number > count - 1) {
    shown_ = QuestionFields{};
    shown_number_ = count;
  } else {
    shown_ = Parse(document_.questions[static_cast<size_t>(number)]);
    shown_number_ = number;
  }
}

// from_chars reads an optional '-' and digits and ignores anything after them. Text that starts
// with no number, such as "" or "+5", shows question 1. An overflowing value becomes INT_MAX,
// which shows the new question, or 0 when negative. Zero and negative numbers leave the form
// unchanged.
void QuizEditor::ShowNumberText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  int number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    number = text.starts_with('-') ? 0 : INT_MAX;
  } else if (error != std::errc()) {
    number = 1;
  }
  if (number < 1) return;
  Show(number);
}

// number must lie in 1 .. list size, where list size appends. Storing an identical record leaves
// the modified flag alone.
void QuizEditor::StoreAt(int number, std::string record) {
  const auto index = static_cast<size_t>(number);
  if (index == document_.questions.size()) {
    document_.questions.push_back(std::move(record));
  } else if (document_.questions[index] != record) {
    document_.questions[index] = std::move(record);
  } else {
    return;
  }
  document_.questions_modified = true;
}

Status QuizEditor::Commit() {
  const int count = static_cast<int>(document_.questions.size());
  // Numbers outside 1 .. list size cannot be stored, so they return kNumberingError instead of
  // indexing the list.
  if (shown_number_ < 1 || shown_number_ > count) return Error{std::string(kNumberingError)};
  StoreAt(shown_number_, Record(shown_));
  return Ok();
}

Outcome QuizEditor::Next() {
  // A question with no question text is not stored, and the form stays on it.
  if (shown_.question.empty()) return Beep(kEmptyQuestionStatus);
  const int number = shown_number_;
  Status committed = Commit();
  if (!committed) return Message(committed.error().message);
  Show(number + 1);
  return {};
}

Outcome QuizEditor::Previous() {
  // On question 1 the shown question keeps what was typed into it.
  if (shown_number_ < 2) return Beep(kFirstQuestionStatus);
  Show(shown_number_ - 1);
  return {};
}

void QuizEditor::First() { Show(1); }

void QuizEditor::Last() { Show(document_.question_count()); }

void QuizEditor::Insert() {
  // The blank record goes in before the shown question, which moves down by one. On the new
  // question past the end, the clamp makes this an append.
  const int number = std::clamp(shown_number_, 1, static_cast<int>(document_.questions.size()));
  document_.questions.insert(document_.questions.begin() + number, BlankRecord());
  document_.questions_modified = true;
  Show(number);
}

Outcome QuizEditor::Delete() {
  if (document_.question_count() == 0) {
    return Beep(kNothingToDeleteStatus);
  }
  const int number = shown_number_;
  // A new question that was never stored has nothing to remove.
  if (number >= 1 && number <= document_.question_count()) {
    document_.questions.erase(document_.questions.begin() + number);
    document_.questions_modified = true;
  }
  // Shows the question that moved into this place or, if the last one was erased, the blank new
  // question past the end.
  Show(number);
  return {};
}

Result<std::string> QuizEditor::CopyQuestion() {
  Status committed = Commit();
  if (!committed) return committed.error();
  // After a successful Commit, shown_number_ indexes a stored record.
  return document_.questions[static_cast<size_t>(shown_number_)];
}

Result<std::string> QuizEditor::CutQuestion() {
  Result<std::string> record = CopyQuestion();
  // Delete runs only after a successful copy, so at least one question is stored and its Outcome
  // cannot be the nothing-to-delete beep.
  if (record) Delete();
  return record;
}

Outcome QuizEditor::PasteQuestion(std::string_view clipboard_text) {
  if (clipboard_text.size() > kPasteLimit) return Message(std::string(kPasteTooLong));
  const int number =
      std::clamp(shown_number_, 1, static_cast<int>(document_.questions.size()));
  // Apart from the length limit, the clipboard text is stored as a record without checks, and
  // Parse tolerates missing fields. The shown question is replaced, or appended when it is the new
  // one.
  StoreAt(number, std::string(clipboard_text));
  Show(number);
  return {};
}

std::vector<std::string> QuizEditor::QuestionListLines() const {
  std::vector<std::string> lines;
  for (size_t i = 1; i < document_.questions.size(); ++i) {
    char number[16];
    // "%3d " pads to three places, so 7 gives "  7 ". The question text up to the first separator
    // follows.
    std::snprintf(number, sizeof number, "%3d ", static_cast<int>(i));
    const std::string& record = document_.questions[i];
    lines.push_back(number + record.substr(0, record.find(kFieldSeparator)));
  }
  return lines;
}

void QuizEditor::ShowFromList(std::optional<int> chosen_line) {
  Show(chosen_line ? *chosen_line + 1 : 1);
}

Placement QuizEditor::NewPlacement() const {
  return !has_document() && !document_.any_modified() ? Placement::kThisWindow
                                                      : Placement::kSecondCopy;
}

void QuizEditor::NewHere() {
  document_ = NewQuizDocument();
  Show(1);
}

Placement QuizEditor::OpenPlacement() const {
  // Only unsaved question changes send Open to a second copy. Changed properties or passage are
  // not consulted here.
  return document_.questions_modified ? Placement::kSecondCopy : Placement::kThisWindow;
}

Status QuizEditor::OpenHere(const std::filesystem::path& path) {
  Status read = Read(document_, path);
  if (read) Show(1);
  return read;
}

SaveStep QuizEditor::SaveStepNeeded() const {
  if (document_.file_path.empty()) return SaveStep::kNothing;
  if (document_.file_path == kUntitledPath) return SaveStep::kAskForPath;
  return SaveStep::kWrite;
}

Status QuizEditor::Save() {
  // A new question after the last that holds nothing yet is not a question to keep.
  const bool untouched_new = shown_number_ == static_cast<int>(document_.questions.size()) &&
                             shown_.blank();
  if (!untouched_new) {
    Status committed = Commit();
    if (!committed) return committed;
  }
  return Write(document_, document_.file_path);
}

Status QuizEditor::SaveAs(const std::filesystem::path& path) {
  // Write saves to document_.file_path, so the new path is set first. It is restored on failure so
  // that the document keeps its old name.
  std::string previous = std::exchange(document_.file_path, path.string());
  Status saved = Save();
  if (!saved) document_.file_path = std::move(previous);
  return saved;
}

Status QuizEditor::Start(const std::optional<std::string>& argument) {
  if (!argument) return Ok();
  // Any argument starting with '-' opens a new document, which is why launch.cc writes such paths
  // with "./" in front.
  if (argument->starts_with('-')) {
    NewHere();
    return Ok();
  }
  return OpenHere(*argument);
}

std::optional<std::filesystem::path> QuizEditor::RunnableFile() const {
  // A file can run only when it is saved under a real name and nothing has changed since then.
  if (SaveStepNeeded() != SaveStep::kWrite || document_.any_modified()) return std::nullopt;
  return std::filesystem::path(document_.file_path);
}

std::string QuizEditor::Caption() const {
  std::string caption(kApplicationTitle);
  if (has_document()) caption += " - " + document_.file_path;
  return caption;
}

std::string QuizEditor::PropertiesCaption() const {
  return "Quorel Tutor Properties - " +
         std::filesystem::path(document_.file_path).filename().string();
}

std::string AboutText() {
  return std::string(kApplicationTitle) + "\n" + ProgramVersion() +
         "\nPart of the Tavel suite for writing Tamil.";
}

}  // namespace tavel::quiz
