// The rich text editor's window: one document in rich (RTF) or plain mode by its path,
// character and paragraph formatting, a ruler, find and replace, printing, and the fonts
// and status name that follow the keyboard engine's encoding. What it decides without Qt
// is in editor/core/qedit_choices.
#pragma once

#include <QMainWindow>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "editor/core/document_mode.h"
#include "editor/core/qedit_choices.h"

class QAction;
class QActionGroup;
class QFontComboBox;
class QLabel;
class QPrinter;
class QSpinBox;
class QToolBar;

namespace tavel::ui {
class EngineLink;
class EngineNotice;
class WindowProgram;
}  // namespace tavel::ui

namespace tavel::editor {

class TFindReplaceForm;
class TRuler;

// The document control: pasting brings the clipboard's text only, never its formatting.
class RichEdit : public QTextEdit {
  Q_OBJECT
 public:
  using QTextEdit::QTextEdit;

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
};

class TQeditForm : public QMainWindow {
  Q_OBJECT
 public:
  // `engine` (may be null or unbound) gives the encoding the engine produces; without it
  // the settings' CharSet is used. `startFile` is opened on the first activation.
  TQeditForm(ui::WindowProgram& program, const ui::EngineLink* engine, QString startFile = {},
             QWidget* parent = nullptr);
  ~TQeditForm() override;

  // The file dialogs (`save` for Save As); an empty answer cancels. Tests replace it.
  std::function<QString(bool save)> chooseFile;
  // The font dialog from a starting font; nothing when cancelled. Tests replace it.
  std::function<std::optional<QFont>(const QFont& current)> chooseFont;
  // The print dialog; false when cancelled. Tests replace it.
  std::function<bool(QPrinter& printer)> choosePrinter;

  // Starts the control panel when it is not running (a failure is shown, never fatal).
  void StartControlPanel();

  // Commands.
  void FileNew();
  void FileOpen();
  bool FileSave();
  bool FileSaveAs();
  void FilePrint();
  void FilePrintPreview();
  void FileExportPdf();
  void EditFont();
  void SearchFind();
  void SearchReplace();
  void HelpContents();
  void HelpAbout();
  // Opens a file as Open does after its dialog (no save question); false when nothing was read.
  bool OpenFile(const QString& path);
  // The window became active: the activation font always, the start file the first time.
  void Activated();
  // The engine's settings changed (notification 9081) or the window was resized or repainted.
  void FollowEngine();

  // Find and replace on the document, as the find/replace window's buttons do.
  void FindNext(const QString& text, bool wholeWords, bool fromTop);
  void ReplaceFirst(const QString& text, const QString& replacement, bool wholeWords);
  int ReplaceAll(const QString& text, const QString& replacement, bool wholeWords);

  // A window with a Tamil sample document, for the screenshot tour.
  static TQeditForm* Sample(ui::WindowProgram& program, int encoding);
  // The find/replace window as the editor shows it (for the tour).
  TFindReplaceForm* findReplaceForm() const { return findReplace_; }
  void PrepareFindReplace(bool replacing);

  RichEdit* document() const { return RichEdit1_; }
  TRuler* ruler() const { return ruler_; }
  const QString& filePath() const { return filePath_; }
  DocumentMode mode() const { return mode_; }
  int encodingCommand() const { return encodingCommand_; }
  QString encodingName() const { return encodingName_; }
  bool modified() const;
  // Uses this encoding from now on, as the engine's notification would (tests, tour).
  void SetEncoding(int encoding);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void MakeActions();
  void MakeToolBar();
  void MakeStatusBar();
  QAction* AddAction(const QString& caption, const QString& hint, void (TQeditForm::*slot)());
  void SetDocumentName(const QString& path);
  // True when the command may go on.
  bool AskToSave();
  bool LoadInto(const QString& path);
  bool WriteTo(const QString& path);
  void UpdateControls();
  void ApplyFontName(const QString& family);
  void FontSizeChanged(int value);
  void ApplyIndents(const Indents& indents);
  void SetAlignment(Qt::Alignment alignment);
  void SetBullets(bool on);
  void MergeFormat(const QTextCharFormat& format);
  void ShowEncodingName();
  int CurrentEncoding() const;
  QString StartFolder() const;
  QFont TamilFont(std::string_view family) const;
  void RunFindReplace(bool replacing);
  void PaintDocument(QPrinter* printer);

  ui::WindowProgram& program_;
  const ui::EngineLink* engine_;
  std::unique_ptr<ui::EngineNotice> notice_;
  QString startFile_;
  bool activatedOnce_ = false;
  bool updating_ = false;
  int encodingCommand_ = 0;
  QString encodingName_;
  QString filePath_;
  DocumentMode mode_ = DocumentMode::kRich;
  PlainCoding plainCoding_ = PlainCoding::kUtf8;

  RichEdit* RichEdit1_ = nullptr;
  TRuler* ruler_ = nullptr;
  TFindReplaceForm* findReplace_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QFontComboBox* FontName_ = nullptr;
  QSpinBox* FontSize_ = nullptr;
  QAction* bold_ = nullptr;
  QAction* italic_ = nullptr;
  QAction* underline_ = nullptr;
  QAction* alignLeft_ = nullptr;
  QAction* alignCenter_ = nullptr;
  QAction* alignRight_ = nullptr;
  QAction* bullets_ = nullptr;
  QAction* open_ = nullptr;
  QAction* save_ = nullptr;
  QAction* print_ = nullptr;
  QAction* undo_ = nullptr;
  QAction* cut_ = nullptr;
  QAction* copy_ = nullptr;
  QAction* paste_ = nullptr;
  QLabel* charSetPanel_ = nullptr;
};

}  // namespace tavel::editor
