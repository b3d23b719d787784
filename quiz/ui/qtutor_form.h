// The quiz author's main window: one question at a time, the document's commands, and the
// passage and properties windows it owns. What it decides is in QuizEditor; here it is
// shown and the user's edits handed over.
#pragma once

#include <QMainWindow>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quiz/core/jbc_export.h"
#include "quiz/core/quiz_editor.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QTextEdit;

namespace tavel::quiz {

class TForm2;
class TPropsForm;

// The JBC export's two addresses, kept in the user's settings.
JbcExportOptions LoadJbcAddresses();
Status SaveJbcAddresses(const JbcExportOptions& options);

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  // `program` is this program's file (second copies, the runner beside it); `matrixFolder`
  // holds the encoding matrices the web page export converts through.
  TForm1(std::filesystem::path program, std::filesystem::path matrixFolder, QWidget* parent = nullptr);
  ~TForm1() override;

  enum class FileKind { kOpen, kSaveAs, kJbc, kHtml };
  // The file dialogs, starting at `start`; an empty answer cancels. Tests replace it.
  std::function<QString(FileKind kind, const QString& start)> chooseFile;
  // Shows the question list modally and returns the chosen line. Tests replace it.
  std::function<std::optional<int>(const std::vector<std::string>& lines)> chooseFromList;
  // The JBC addresses dialog; nothing when cancelled. Tests replace it.
  std::function<std::optional<JbcExportOptions>(const JbcExportOptions& current)> editAddresses;

  const QuizEditor& editor() const { return editor_; }
  TForm2* passageForm() const { return passage_; }
  TPropsForm* propsForm() const { return props_; }

  // The first command-line argument (see QuizEditor::Start).
  void Start(const std::optional<std::string>& argument);

  void NewClick();
  void OpenClick();
  bool SaveClick();
  bool SaveAsClick();
  void ExportJbcClick();
  void ExportHtmlClick();
  void JbcAddressesClick();
  void RunClick();
  void EditPassageClick();
  void QuestionListClick();
  void PropertiesClick();
  void CutQuestionClick();
  void CopyQuestionClick();
  void PasteQuestionClick();
  void InsertClick();
  void DeleteClick();
  void FirstClick();
  void LastClick();
  void PreviousClick();
  void NextClick();
  void NumberEntered();
  void AboutClick();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void MakeControls();
  void MakeCommands();
  void ShowQuestion();
  void ShowDocument();
  void UpdateEnabled();
  void Edited();
  void Report(const Outcome& outcome);
  void ErrorBox(const std::string& text);
  void StartCopy(const std::vector<std::string>& arguments);
  void CommitTyped();

  std::filesystem::path program_;
  std::filesystem::path matrixFolder_;
  QuizEditor editor_;
  bool filling_ = false;

  QLineEdit* txtQNum_ = nullptr;
  QTextEdit* memQuest_ = nullptr;
  std::array<QCheckBox*, kAnswerCount> cbCorrect_{};
  std::array<QTextEdit*, kAnswerCount> mAnswer_{};
  std::array<QTextEdit*, kAnswerCount> mFeed_{};
  std::vector<QAction*> documentCommands_;  // enabled only while a document is open
  TForm2* passage_ = nullptr;
  TPropsForm* props_ = nullptr;
};

}  // namespace tavel::quiz
