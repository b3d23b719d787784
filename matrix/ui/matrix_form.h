// The matrix editor's window: four pages that show an encoding matrix being written, its
// Tamil fields and cells in the encoding's own font. What the window decides is in
// matrix/editor; here it is shown and the user's edits handed over.
#pragma once

#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "matrix/editor/matrix_editor.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace tavel::matrixpad {

class TMatrixForm : public QMainWindow {
  Q_OBJECT
 public:
  // `home` holds the shipped matrices (the Unicode one serves the trial line); `folder` is
  // the default folder of new files and of both file dialogs.
  TMatrixForm(std::filesystem::path home, std::string folder, QWidget* parent = nullptr);

  // The file dialogs (`save` for Save As); an empty answer cancels. Tests replace it.
  std::function<QString(bool save)> chooseFile;
  // The font dialog; nothing when cancelled. Tests replace it.
  std::function<std::optional<QString>()> chooseFont;

  // A window with a shipped matrix of `home` open on `page`, the trial line filled with
  // "tamil" in its encoding and checked (for the screenshot tour).
  static TMatrixForm* Sample(const std::filesystem::path& home, const char* file, int page);

  bool modified() const { return modified_; }
  // The form's content as it stands in the widgets.
  const MatrixFormState& content();
  // Reads a file into the form (Open Matrix after its dialog); false when it cannot be read.
  bool OpenFile(const QString& path);

  enum Page { kEncodingPage, kVowelsPage, kModifiersPage, kMatrixPage };
  void ShowPage(Page page);

  void MatrixOpenClick();
  void MatrixNewClick();
  bool MatrixSaveClick();
  bool SaveMatrixAs1Click();
  void MatrixExitClick();
  void Contents1Click();
  void About1Click();
  void VowelsConsosListExit();
  void TamilMatrixExit();
  void MTXFileNameExit();
  void defMeysClick();
  void fontButtonClick();
  void ExpandModifiers();
  void clearButtonClick();
  void FormModified();
  void TryClick();
  void CheckClick();
  // Shows the Tamil text in `family`, or in a readable font when it is not installed.
  void ApplyFont(const QString& family);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* MakeEncodingPage();
  QWidget* MakeVowelsPage();
  QWidget* MakeModifiersPage();
  QWidget* MakeMatrixPage();
  void MakeMenus();
  // Text of the Tamil fields and cells: bytes in the matrix's 8-bit font, or the one-byte
  // form of Unicode shown as Unicode Tamil.
  QString TamilShown(const std::string& bytes) const;
  std::string TamilBytes(const QString& text) const;
  void EncodingNameExit();
  void Collect();
  void ShowContent();
  void ShowGrids();
  void ShowLists();
  void Relabel();
  void CollectListsIfEdited();
  bool AskToSave();
  bool SaveTo(const std::string& path);
  const MTX* UnicodeMatrix();

  std::filesystem::path home_;
  std::string folder_;
  MatrixFormState state_;
  bool modified_ = false;
  bool filling_ = false;
  bool listsEdited_ = false;
  bool lowBytes_ = false;  // the matrix describes Unicode Tamil in its one-byte form
  std::optional<MTX> unicode_;
  QFont tamilFont_;

  QTabWidget* pages_ = nullptr;
  QLineEdit* MTXFileName_ = nullptr;
  QLineEdit* encName_ = nullptr;
  QPushButton* fontButton_ = nullptr;
  QLineEdit* notdefTag_ = nullptr;
  QLineEdit* createdBy_ = nullptr;
  QLineEdit* emailAddress_ = nullptr;
  QPlainTextEdit* remarks_ = nullptr;
  QCheckBox* defMeys_ = nullptr;
  QLineEdit* separator_ = nullptr;
  QLineEdit* lists_[kListCount] = {};
  QLabel* listLabels_[kListCount] = {};
  QTableWidget* ReplaceMatrix_ = nullptr;
  QLineEdit* modifiers_[kModifierCount] = {};
  QLabel* modifierLabels_[kModifierCount] = {};
  QTableWidget* TamilMatrix_ = nullptr;
  QLineEdit* trySample_ = nullptr;
  QLineEdit* tryUnicode_ = nullptr;
  QLineEdit* tryBack_ = nullptr;
  QLabel* tryVerdict_ = nullptr;
  QPlainTextEdit* checkResults_ = nullptr;
};

}  // namespace tavel::matrixpad
