// The quiz author's editing model: the document plus the one question on screen. The
// windows only show its state and forward commands to it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quiz/core/quiz_document.h"
#include "tavel/result.h"

namespace tavel::quiz {

inline constexpr std::string_view kApplicationTitle = "Quorel Tutor";
inline constexpr size_t kPasteLimit = 1498;  // bytes of clipboard text taken as a record

inline constexpr std::string_view kEmptyQuestionStatus =
    "Please type a question here before moving to the next one!";
inline constexpr std::string_view kFirstQuestionStatus = "This is the first Question!";
inline constexpr std::string_view kNothingToDeleteStatus = "No Questions to Delete!";
inline constexpr std::string_view kNumberingError = "Error in Question Numbering";
inline constexpr std::string_view kPasteTooLong = "Buffer overflow - paste aborted!";
inline constexpr std::string_view kSaveBeforeClosing = "Save File before closing ?";
inline constexpr std::string_view kSaveBeforeRunning =
    "File must be saved before running exercise. Save ?";

// What a command asks the window to do besides showing the new state.
struct Outcome {
  bool beep = false;
  std::string status;   // status bar text; empty leaves the status bar alone
  std::string message;  // message box text; empty when there is none
};

// Where New and Open put a document: into this window, or into a second copy of the
// program so that the work in this one stays untouched.
enum class Placement { kThisWindow, kSecondCopy };

// What Save has to do for the current file path.
enum class SaveStep { kNothing, kAskForPath, kWrite };

class QuizEditor {
 public:
  // Starts without a document: editing is disabled until New or Open.
  QuizEditor() = default;

  const QuizDocument& document() const { return document_; }
  bool has_document() const { return !document_.file_path.empty(); }

  // Edits from the properties and passage windows; a real change sets their flag.
  void SetProperties(const QuizProperties& properties);
  void SetPassage(const QuizPassage& passage);

  // The question on screen: 1 ... n, or n + 1 for a new question after the last. It lives
  // only here until a command commits it.
  int shown_number() const { return shown_number_; }
  const QuestionFields& shown() const { return shown_; }
  // Typing into the question, answer or feedback texts or ticking a correct box.
  void EditShown(const QuestionFields& fields);

  void Show(int number);
  // Enter in the number field: a number below 1 does nothing, no number shows question 1.
  void ShowNumberText(std::string_view text);
  // Stores the shown question at its number (appending at n + 1).
  Status Commit();

  Outcome Next();
  Outcome Previous();
  void First();
  void Last();
  void Insert();
  Outcome Delete();
  // The record to put on the clipboard (after committing the shown question).
  Result<std::string> CopyQuestion();
  Result<std::string> CutQuestion();
  Outcome PasteQuestion(std::string_view clipboard_text);

  // One line per question: its number as "%3d " and its text up to the first separator.
  std::vector<std::string> QuestionListLines() const;
  // After the list closes: the double-clicked line (0-based), or none.
  void ShowFromList(std::optional<int> chosen_line);

  // Document commands.
  Placement NewPlacement() const;
  void NewHere();
  Placement OpenPlacement() const;
  Status OpenHere(const std::filesystem::path& path);
  SaveStep SaveStepNeeded() const;
  // Commits the shown question and writes the document to its file path.
  Status Save();
  // Saves under `path`; on failure the old path is kept.
  Status SaveAs(const std::filesystem::path& path);
  // The first command-line argument: none, "-..." for a new document, or a path to read.
  Status Start(const std::optional<std::string>& argument);

  bool NeedsSaveBeforeClosing() const { return document_.any_modified(); }
  bool NeedsSaveBeforeRunning() const { return document_.any_modified(); }
  // The saved file the runner may be started with; none while there is no saved copy.
  std::optional<std::filesystem::path> RunnableFile() const;

  std::string Caption() const;
  std::string PropertiesCaption() const;

 private:
  void StoreAt(int number, std::string record);

  QuizDocument document_;
  int shown_number_ = 1;
  QuestionFields shown_;
};

std::string AboutText();

}  // namespace tavel::quiz
