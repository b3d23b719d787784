/*
 * Runs the editor's main window: a RichEdit text control under a ruler, with menus, two toolbars
 * and a status panel for the character set. SetDocumentName sets mode_ (rich RTF or plain text)
 * from the file's path, and OpenFile, WriteTo and the document font all follow mode_, so it runs
 * before any read or write. Plain files also carry plainCoding_, which chooses between 8-bit bytes
 * and UTF-8. The encoding comes from the engine through notices, repaints and resizes, and it
 * chooses the fonts. UpdateControls copies the cursor's format to the toolbar and the ruler, and
 * the updating_ flag stops those controls from writing the format back.
 */
#include "editor/ui/qedit_form.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDialog>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

#include "editor/qt/text_document_rtf.h"
#include "editor/ui/find_replace_form.h"
#include "editor/ui/ruler.h"
#include "platform/bus/bus.h"
#include "tavel/files.h"
#include "ui/build_version.h"
#include "ui/companion.h"
#include "ui/desktop.h"
#include "ui/engine_binding.h"
#include "ui/messages.h"
#include "ui/text8.h"
#include "ui/window_program.h"

namespace tavel::editor {
namespace {

// StartControlPanel looks for a window of this class and starts nothing if it finds one.
constexpr char kControlPanelClass[] = "TTavelSetup";
// Opened from the program's home folder by HelpContents.
constexpr char kHelpPage[] = "qsg_qedit.htm";
constexpr int kDocumentFontSize = 10;
// A point is 4/3 of a document unit, as the RTF adapter reads and writes them.
constexpr double kUnitsPerPoint = 4.0 / 3.0;

// Uses the view's explicit length, so views without a terminating NUL convert correctly.
QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Builds Qt's filter string: each label keeps its text up to '(' and gets "(pattern)" after it,
// and the entries are joined with ";;", the separator Qt expects between filters.
QString Filter(std::span<const FileFilter> filters) {
  QStringList entries;
  for (const FileFilter& f : filters) {
    // The label names the extension in capitals; Qt takes its pattern from the brackets.
    QString label = FromView(f.label);
    label.replace(label.indexOf(QLatin1Char('(')), label.size(), QStringLiteral("(%1)").arg(FromView(f.pattern)));
    entries << label;
  }
  return entries.join(QStringLiteral(";;"));
}

// Large documents take a moment to read, write or print; the pointer says so meanwhile.
class BusyCursor {
 public:
  // Qt's override cursors stack, so each object sets one and restores exactly that one; copying is
  // deleted so the restore cannot run twice.
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// Removes one pair of surrounding double quotes. The path must have at least two characters, so a
// lone '"' is left as it is.
QString StripQuotes(QString path) {
  if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"'))) {
    path = path.mid(1, path.size() - 2);
  }
  return path;
}

}  // namespace

// Accepts any data that has a text form, whatever else it carries.
bool RichEdit::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void RichEdit::insertFromMimeData(const QMimeData* source) {
  // Only the plain text goes in, in the cursor's current format; formatting and images in the data
  // are dropped.
  if (source->hasText()) textCursor().insertText(source->text());
}

TQeditForm::TQeditForm(ui::WindowProgram& program, const ui::EngineLink* engine, QString startFile,
                       QWidget* parent)
    : QMainWindow(parent), program_(program), engine_(engine), startFile_(std::move(startFile)) {
  setObjectName(QStringLiteral("QeditForm"));
  RichEdit1_ = new RichEdit(this);
  RichEdit1_->setObjectName(QStringLiteral("RichEdit1"));
  // Margin in document units around the text.
  RichEdit1_->document()->setDocumentMargin(6);
  ruler_ = new TRuler(this);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ruler_);
  layout->addWidget(RichEdit1_, 1);
  setCentralWidget(central);
  findReplace_ = new TFindReplaceForm(this);

  // Returns an empty string when the dialog is cancelled, which callers take as no choice. When
  // saving, any name is allowed and the default extension is added if the user gives none.
  chooseFile = [this](bool save) {
    QFileDialog dialog(this, save ? tr("Save As") : tr("Open"), StartFolder(),
                       Filter(save ? SaveFilters() : OpenFilters()));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) dialog.setDefaultSuffix(QString::fromLatin1(kSaveDefaultExtension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
  };
  // Gives nullopt on cancel, so the caller leaves the format unchanged.
  chooseFont = [this](const QFont& current) -> std::optional<QFont> {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, current, this);
    return ok ? std::optional<QFont>(font) : std::nullopt;
  };
  // True only when the user accepts the print dialog; the printer then holds the chosen settings.
  choosePrinter = [this](QPrinter& printer) {
    QPrintDialog dialog(&printer, this);
    return dialog.exec() == QDialog::Accepted;
  };

  // MakeToolBar reuses the actions made here and creates FontName_, which SetDocumentName below
  // needs; MakeStatusBar creates the panel that ShowEncodingName writes to.
  MakeActions();
  MakeToolBar();
  MakeStatusBar();

  // The encoding is stored offset by kEncodingCommandBase; CurrentEncoding subtracts it again.
  encodingCommand_ = kEncodingCommandBase + program_.settings().CharSet;
  // Without a name from EncodingName, encodingName_ keeps its earlier value.
  if (auto name = EncodingName(program_.settings().CharSet)) encodingName_ = FromView(*name);
  // Notices are only listened for with a bound engine. Either way, FollowEngine also runs on
  // repaints and resizes.
  if (engine_ != nullptr && engine_->bound()) {
    if (auto listening = ui::EngineNotice::Listen("TQeditForm", [this](int) { FollowEngine(); })) {
      notice_ = std::move(*listening);
    }
  }

  connect(RichEdit1_, &QTextEdit::cursorPositionChanged, this, &TQeditForm::UpdateControls);
  connect(RichEdit1_, &QTextEdit::currentCharFormatChanged, this, &TQeditForm::UpdateControls);
  // Drives the "[*]" placeholder that SetDocumentName puts in the title.
  connect(RichEdit1_->document(), &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);
  connect(ruler_, &TRuler::indentsDropped, this, &TQeditForm::ApplyIndents);

  // The constructor's formatting steps leave the new window unmodified.
  SetDocumentName(QString::fromLatin1(kUntitled));
  UpdateControls();
  RichEdit1_->document()->setModified(false);
  resize(760, 540);
}

TQeditForm::~TQeditForm() = default;

// With an empty hint, the tooltip is the caption without '&' and a trailing "...": "&Font..."
// gives "Font". With no slot, the caller connects the action itself.
QAction* TQeditForm::AddAction(const QString& caption, const QString& hint, void (TQeditForm::*slot)()) {
  auto* action = new QAction(caption, this);
  QString tip = hint;
  if (tip.isEmpty()) {
    tip = caption;
    tip.remove(QLatin1Char('&'));
    if (tip.endsWith(QStringLiteral("..."))) tip.chop(3);
  }
  action->setToolTip(tip);
  action->setStatusTip(tip);
  if (slot != nullptr) connect(action, &QAction::triggered, this, slot);
  return action;
}

void TQeditForm::MakeActions() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  QAction* newDoc = AddAction(tr("&New"), {}, &TQeditForm::FileNew);
  newDoc->setShortcut(QKeySequence::New);
  open_ = AddAction(tr("&Open..."), tr("Open"), &TQeditForm::FileOpen);
  open_->setShortcut(QKeySequence::Open);
  open_->setIcon(QIcon::fromTheme(QStringLiteral("document-open")));
  save_ = AddAction(tr("&Save"), tr("Save"), nullptr);
  // FileSave returns bool, so it cannot be passed as a void member slot to AddAction; a lambda
  // calls it instead. The same holds for Save As.
  connect(save_, &QAction::triggered, this, [this] { FileSave(); });
  save_->setShortcut(QKeySequence::Save);
  save_->setIcon(QIcon::fromTheme(QStringLiteral("document-save")));
  QAction* saveAs = AddAction(tr("Save &As..."), {}, nullptr);
  connect(saveAs, &QAction::triggered, this, [this] { FileSaveAs(); });
  print_ = AddAction(tr("&Print"), tr("Print"), &TQeditForm::FilePrint);
  print_->setShortcut(QKeySequence::Print);
  print_->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
  QAction* preview = AddAction(tr("Print Pre&view..."), {}, &TQeditForm::FilePrintPreview);
  QAction* pdf = AddAction(tr("Export as P&DF..."), {}, &TQeditForm::FileExportPdf);
  QAction* exit = AddAction(tr("E&xit"), {}, nullptr);
  exit->setShortcut(QKeySequence::Quit);
  // close() goes through closeEvent, so exiting also asks about unsaved changes.
  connect(exit, &QAction::triggered, this, &QWidget::close);
  file->addActions({newDoc, open_, save_, saveAs});
  file->addSeparator();
  file->addActions({print_, preview, pdf});
  file->addSeparator();
  file->addAction(exit);

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  undo_ = AddAction(tr("&Undo"), tr("Undo"), nullptr);
  connect(undo_, &QAction::triggered, RichEdit1_, &QTextEdit::undo);
  undo_->setShortcut(QKeySequence::Undo);
  undo_->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo")));
  cut_ = AddAction(tr("Cu&t"), tr("Cut"), nullptr);
  connect(cut_, &QAction::triggered, RichEdit1_, &QTextEdit::cut);
  cut_->setShortcut(QKeySequence::Cut);
  cut_->setIcon(QIcon::fromTheme(QStringLiteral("edit-cut")));
  copy_ = AddAction(tr("&Copy"), tr("Copy"), nullptr);
  connect(copy_, &QAction::triggered, RichEdit1_, &QTextEdit::copy);
  copy_->setShortcut(QKeySequence::Copy);
  copy_->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy")));
  paste_ = AddAction(tr("&Paste"), tr("Paste"), nullptr);
  connect(paste_, &QAction::triggered, RichEdit1_, &QTextEdit::paste);
  paste_->setShortcut(QKeySequence::Paste);
  paste_->setIcon(QIcon::fromTheme(QStringLiteral("edit-paste")));
  QAction* selectAll = AddAction(tr("Select All"), {}, nullptr);
  connect(selectAll, &QAction::triggered, RichEdit1_, &QTextEdit::selectAll);
  selectAll->setShortcut(QKeySequence::SelectAll);
  QAction* font = AddAction(tr("&Font..."), {}, &TQeditForm::EditFont);
  font->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  edit->addAction(undo_);
  edit->addSeparator();
  edit->addActions({cut_, copy_, paste_});
  edit->addSeparator();
  edit->addAction(selectAll);
  edit->addSeparator();
  edit->addAction(font);
  // The control handles its own keys; the window's shortcuts would only make them ambiguous.
  for (QAction* a : {undo_, cut_, copy_, paste_, selectAll}) a->setShortcutContext(Qt::WidgetShortcut);

  QMenu* search = menuBar()->addMenu(tr("&Search"));
  QAction* find = AddAction(tr("Find"), {}, &TQeditForm::SearchFind);
  find->setShortcut(QKeySequence::Find);
  QAction* replace = AddAction(tr("Replace"), {}, &TQeditForm::SearchReplace);
  replace->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  search->addActions({find, replace});

  // Makes a checkable action with a shortcut and a theme icon, for the format toggles.
  auto toggle = [this](const QString& caption, QKeySequence key, const char* icon) {
    QAction* a = AddAction(caption, {}, nullptr);
    a->setCheckable(true);
    a->setShortcut(key);
    a->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
    return a;
  };
  bold_ = toggle(tr("Bold"), QKeySequence::Bold, "format-text-bold");
  italic_ = toggle(tr("Italic"), QKeySequence::Italic, "format-text-italic");
  underline_ = toggle(tr("Underline"), QKeySequence::Underline, "format-text-underline");
  connect(bold_, &QAction::triggered, this, [this](bool on) {
    QTextCharFormat f;
    // Unchecking sets normal weight explicitly, so the merge removes bold instead of leaving it as
    // it was.
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    MergeFormat(f);
  });
  connect(italic_, &QAction::triggered, this, [this](bool on) {
    QTextCharFormat f;
    f.setFontItalic(on);
    MergeFormat(f);
  });
  connect(underline_, &QAction::triggered, this, [this](bool on) {
    QTextCharFormat f;
    f.setFontUnderline(on);
    MergeFormat(f);
  });
  alignLeft_ = toggle(tr("Align Left"), QKeySequence(Qt::CTRL | Qt::Key_L), "format-justify-left");
  alignCenter_ = toggle(tr("Center"), QKeySequence(Qt::CTRL | Qt::Key_E), "format-justify-center");
  alignRight_ = toggle(tr("Align Right"), QKeySequence(Qt::CTRL | Qt::Key_R), "format-justify-right");
  auto* alignment = new QActionGroup(this);
  // An exclusive group keeps exactly one alignment checked, as UpdateControls expects.
  alignment->setExclusive(true);
  for (QAction* a : {alignLeft_, alignCenter_, alignRight_}) alignment->addAction(a);
  // AlignAbsolute keeps left and right physical, whatever the layout direction.
  connect(alignLeft_, &QAction::triggered, this, [this] { SetAlignment(Qt::AlignLeft | Qt::AlignAbsolute); });
  connect(alignCenter_, &QAction::triggered, this, [this] { SetAlignment(Qt::AlignHCenter); });
  connect(alignRight_, &QAction::triggered, this, [this] { SetAlignment(Qt::AlignRight | Qt::AlignAbsolute); });
  bullets_ = toggle(tr("Bullets"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), "format-list-unordered");
  // The slot receives the new checked state.
  connect(bullets_, &QAction::triggered, this, &TQeditForm::SetBullets);
  QMenu* format = menuBar()->addMenu(tr("F&ormat"));
  format->addActions({bold_, italic_, underline_});
  format->addSeparator();
  format->addActions({alignLeft_, alignCenter_, alignRight_});
  format->addSeparator();
  format->addAction(bullets_);
  // The boxes sit on the toolbar, which Tab does not reach from the document.
  format->addSeparator();
  QAction* fontName = AddAction(tr("Font &Name"), {}, nullptr);
  fontName->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
  connect(fontName, &QAction::triggered, this, [this] { FontName_->setFocus(Qt::ShortcutFocusReason); });
  QAction* fontSize = AddAction(tr("Font Si&ze"), {}, nullptr);
  fontSize->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
  connect(fontSize, &QAction::triggered, this, [this] {
    FontSize_->setFocus(Qt::ShortcutFocusReason);
    // Selecting the number lets a typed size replace it.
    FontSize_->selectAll();
  });
  format->addActions({fontName, fontSize});

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(AddAction(tr("&Quick Start Guide"), {}, &TQeditForm::HelpContents));
  help->addAction(AddAction(tr("&About Quorel Editor"), {}, &TQeditForm::HelpAbout));
}

void TQeditForm::MakeToolBar() {
  toolBar_ = addToolBar(tr("Tools"));
  toolBar_->setObjectName(QStringLiteral("ToolBar1"));
  toolBar_->setMovable(false);
  toolBar_->setToolButtonStyle(Qt::ToolButtonFollowStyle);
  toolBar_->addActions({open_, save_, print_});
  toolBar_->addSeparator();
  toolBar_->addActions({undo_, cut_, copy_, paste_});
  // The formatting controls get a row of their own, so that none hides behind the overflow.
  addToolBarBreak();
  QToolBar* format = addToolBar(tr("Format"));
  format->setObjectName(QStringLiteral("FormatBar"));
  format->setMovable(false);
  format->setToolButtonStyle(Qt::ToolButtonFollowStyle);

  FontName_ = new QFontComboBox(format);
  FontName_->setObjectName(QStringLiteral("FontName"));
  FontName_->setToolTip(tr("Font"));
  FontName_->setStatusTip(tr("Font"));
  FontName_->setMinimumContentsLength(14);
  connect(FontName_, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
    // Setting the font from code also emits this signal; updating_ stops such changes from being
    // merged back into the text.
    if (!updating_) ApplyFontName(font.family());
  });
  // After a choice from the list, typing goes back to the document.
  connect(FontName_, &QComboBox::activated, this, [this] { RichEdit1_->setFocus(); });
  format->addWidget(FontName_);

  FontSize_ = new QSpinBox(format);
  FontSize_->setObjectName(QStringLiteral("FontSize"));
  FontSize_->setToolTip(tr("Font Size"));
  FontSize_->setStatusTip(tr("Font Size"));
  // Wider than the allowed sizes, so that a number out of range is answered, not swallowed.
  FontSize_->setRange(0, 99999);
  // valueChanged fires only on Enter or when the focus leaves, so typing "12" does not first apply
  // 1.
  FontSize_->setKeyboardTracking(false);
  connect(FontSize_, &QSpinBox::valueChanged, this, &TQeditForm::FontSizeChanged);
  format->addWidget(FontSize_);
  format->addSeparator();
  format->addActions({bold_, italic_, underline_});
  format->addSeparator();
  format->addActions({alignLeft_, alignCenter_, alignRight_});
  format->addSeparator();
  format->addAction(bullets_);
}

void TQeditForm::MakeStatusBar() {
  charSetPanel_ = new QLabel(this);
  charSetPanel_->setObjectName(QStringLiteral("CharSetPanel"));
  // Leaves room for the "Character Set : " text and the encoding name.
  charSetPanel_->setMinimumWidth(200);
  statusBar()->addPermanentWidget(charSetPanel_);
}

void TQeditForm::StartControlPanel() {
  // A running control panel is not started a second time.
  if (platform::FindWindow(kControlPanelClass)) return;
  const auto path = ui::CompanionPath("tavel");
  const QFileInfo file(QString::fromStdString(path.string()));
  // A missing or non-executable companion is reported with its path, and the start is not
  // attempted.
  if (!file.isFile() || !file.isExecutable()) {
    ui::ShowError("GetLastError", path.string() + ": No such file or directory", this);
    return;
  }
  // Any failure to start shows the desktop's error message.
  if (auto started = ui::CurrentDesktop().start(path, {"-m"}); !started) {
    ui::ShowError("GetLastError", started.error().message, this);
  }
}

int TQeditForm::CurrentEncoding() const { return encodingCommand_ - kEncodingCommandBase; }

void TQeditForm::SetEncoding(int encoding) {
  encodingCommand_ = kEncodingCommandBase + encoding;
  if (auto name = EncodingName(encoding)) encodingName_ = FromView(*name);
  ShowEncodingName();
}

// Runs on every paint, update request, resize and engine notice. Resetting only when the engine's
// encoding differs from the stored one, or when the panel is still empty, avoids redoing the work
// on every repaint.
void TQeditForm::FollowEngine() {
  if (engine_ == nullptr) return;
  if (auto encoding = engine_->Encoding()) {
    if (*encoding + kEncodingCommandBase != encodingCommand_ || charSetPanel_->text().isEmpty()) SetEncoding(*encoding);
  }
}

void TQeditForm::ShowEncodingName() { charSetPanel_->setText(tr("Character Set : ") + encodingName_); }

// Uses the application font with the given family in place of its own, at kDocumentFontSize
// points; an empty family keeps the application's family.
QFont TQeditForm::TamilFont(std::string_view family) const {
  QFont font = QApplication::font();
  if (!family.empty()) font.setFamilies({FromView(family)});
  font.setPointSize(kDocumentFontSize);
  return font;
}

bool TQeditForm::modified() const { return RichEdit1_->document()->isModified(); }

// The title ends in "[*]", which Qt shows as a mark while the document is modified. The document
// font depends on both the encoding and the mode from the new path.
void TQeditForm::SetDocumentName(const QString& path) {
  const std::string pathBytes = path.toStdString();
  setWindowTitle(QString::fromStdString(DocumentCaption(pathBytes)) + QStringLiteral("[*]"));
  filePath_ = path;
  mode_ = ModeForPath(pathBytes);
  const QFont font = TamilFont(DocumentFont(CurrentEncoding(), mode_));
  {
    // Blocking the editor's signals keeps UpdateControls from running, and updating_ stops
    // FontName_'s change from being merged as a format.
    const QSignalBlocker block(RichEdit1_);
    updating_ = true;
    RichEdit1_->setFont(font);
    RichEdit1_->document()->setDefaultFont(font);
    QTextCharFormat format;
    format.setFontFamilies(font.families());
    format.setFontPointSize(kDocumentFontSize);
    // With a selection, the merge would restyle the selected text, so only the typing format is
    // changed.
    if (!RichEdit1_->textCursor().hasSelection()) RichEdit1_->mergeCurrentCharFormat(format);
    FontName_->setCurrentFont(font);
    updating_ = false;
  }
  // The paste override inserts plain text in either mode; this setting follows the mode for the
  // control's other rich-text handling.
  RichEdit1_->setAcceptRichText(mode_ == DocumentMode::kRich);
  ShowEncodingName();
}

// True only when the document is unmodified or the user answers No. Yes starts a save but still
// returns false, and Cancel or closing the message also return false, so the pending command does
// not run.
bool TQeditForm::AskToSave() {
  if (!modified()) return true;
  switch (ui::ShowMessage({"Confimation", "Save Changes?", ui::MessageIcon::kQuestion, ui::MessageButtons::kYesNoCancel},
                          this)) {
    case ui::MessageAnswer::kNo:
      return true;
    case ui::MessageAnswer::kYes:
      // The user gives the command again once the document is saved.
      FileSave();
      return false;
    default:
      return false;
  }
}

// The document is cleared before the name changes, and it is marked unmodified last, because
// clearing counts as a change.
void TQeditForm::FileNew() {
  if (!AskToSave()) return;
  RichEdit1_->clear();
  SetDocumentName(QString::fromLatin1(kUntitled));
  // A new plain document uses the coding for the current encoding.
  plainCoding_ = CodingForEncoding(CurrentEncoding());
  RichEdit1_->document()->setModified(false);
  UpdateControls();
}

void TQeditForm::FileOpen() {
  if (!AskToSave()) return;
  const QString path = chooseFile(false);
  // An empty path means the dialog was cancelled.
  if (!path.isEmpty()) OpenFile(path);
}

bool TQeditForm::OpenFile(const QString& path) {
  const std::string pathBytes = path.toStdString();
  // Checking that the file opens before SetDocumentName means an unreadable path leaves the
  // window's name and mode unchanged.
  QFile probe(path);
  if (!probe.open(QIODevice::ReadOnly)) {
    ui::ShowError(kEditorTitle, pathBytes + " Internal Error - CC0", this);
    return false;
  }
  probe.close();
  SetDocumentName(path);
  QTextDocument* document = RichEdit1_->document();
  // The wait pointer is dropped right after reading, so error and warning messages show the normal
  // pointer.
  std::optional<BusyCursor> busy(std::in_place);
  if (mode_ == DocumentMode::kRich) {
    auto read = ReadRtfFile(pathBytes, *document);
    busy.reset();
    if (!read) {
      ui::ShowError(kEditorTitle, pathBytes + " Internal Error - CC0", this);
      return false;
    }
    // A damaged RTF keeps what was read and only warns with the reader's message.
    if (read->damaged()) ui::ShowMessage({kEditorTitle, read->Message(), ui::MessageIcon::kWarning}, this);
  } else {
    auto content = ReadWholeFile(pathBytes);
    busy.reset();
    if (!content) {
      ui::ShowError(kEditorTitle, pathBytes + " Internal Error - CC0", this);
      return false;
    }
    // The coding is chosen from the file's content and the current encoding, and saving later uses
    // it too.
    plainCoding_ = CodingForFile(*content, CurrentEncoding());
    // kBytes text goes through the 8-bit conversion; any other coding is read as UTF-8.
    RichEdit1_->setPlainText(plainCoding_ == PlainCoding::kBytes ? ui::EightBitToQString(*content)
                                                                 : QString::fromStdString(*content));
  }
  // The document opens at its start and unmodified.
  RichEdit1_->moveCursor(QTextCursor::Start);
  document->setModified(false);
  UpdateControls();
  return true;
}

bool TQeditForm::FileSave() {
  // An untitled document goes to Save As, which returns here with the new name.
  if (filePath_ == QLatin1String(kUntitled)) return FileSaveAs();
  // In plain mode the user must answer Yes to kPlainSaveQuestion first; any other answer cancels
  // the save.
  if (mode_ == DocumentMode::kPlain &&
      ui::ShowMessage({kEditorName, kPlainSaveQuestion, ui::MessageIcon::kWarning, ui::MessageButtons::kYesNo}, this) !=
          ui::MessageAnswer::kYes) {
    return false;
  }
  // The document is marked unmodified only after a successful write.
  if (!WriteTo(filePath_)) return false;
  RichEdit1_->document()->setModified(false);
  return true;
}

// The new path is applied before writing, so its extension decides the format. A cancelled dialog
// changes nothing.
bool TQeditForm::FileSaveAs() {
  const QString path = chooseFile(true);
  if (path.isEmpty()) return false;
  // The new name brings its mode and fonts, but the document stays modified until written.
  const bool wasModified = modified();
  SetDocumentName(path);
  // A plain target gets the coding for the current encoding, not the coding of the file it was
  // opened from.
  if (mode_ == DocumentMode::kPlain) plainCoding_ = CodingForEncoding(CurrentEncoding());
  RichEdit1_->document()->setModified(wasModified);
  return FileSave();
}

bool TQeditForm::WriteTo(const QString& path) {
  const std::filesystem::path target = path.toStdString();
  // Rich mode writes RTF from the document. Plain mode writes 8-bit bytes for kBytes; if the
  // conversion gives no value, it falls back to the UTF-8 text.
  const auto write = [&]() -> Status {
    if (mode_ == DocumentMode::kRich) return WriteRtfFile(*RichEdit1_->document(), target);
    const QString text = RichEdit1_->toPlainText();
    std::optional<std::string> bytes;
    if (plainCoding_ == PlainCoding::kBytes) bytes = ui::QStringToEightBit(text);
    return WriteFileAtomically(target, bytes ? *bytes : text.toStdString());
  };
  // The BusyCursor lives only for the write, so the pointer is back to normal before an error is
  // shown.
  const Status written = [&] {
    const BusyCursor busy;
    return write();
  }();
  if (!written) {
    // The message names the path and gives the write's error.
    ui::ShowError(kEditorTitle, path.toStdString() + ": " + written.error().message, this);
    return false;
  }
  return true;
}

// Used for printing, the preview's repaints and the PDF export.
void TQeditForm::PaintDocument(QPrinter* printer) {
  const BusyCursor busy;
  RichEdit1_->document()->print(printer);
}

void TQeditForm::FilePrint() {
  QPrinter printer(QPrinter::HighResolution);
  // The document name given to the printer is the file path.
  printer.setDocName(filePath_);
  if (choosePrinter(printer)) PaintDocument(&printer);
}

void TQeditForm::FilePrintPreview() {
  QPrintPreviewDialog preview(this);
  preview.printer()->setDocName(filePath_);
  // The preview calls PaintDocument each time it redraws its pages.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, &TQeditForm::PaintDocument);
  preview.exec();
}

void TQeditForm::FileExportPdf() {
  // Its own dialog, with a PDF filter and the ".pdf" suffix, instead of chooseFile.
  QFileDialog dialog(this, tr("Export as PDF"), StartFolder(), tr("PDF Files (*.pdf)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("pdf"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  QPrinter printer(QPrinter::HighResolution);
  // The chosen file becomes the PDF output, so printing writes it.
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dialog.selectedFiles().constFirst());
  printer.setDocName(filePath_);
  PaintDocument(&printer);
}

QString TQeditForm::StartFolder() const {
  // The folder from the settings comes first; otherwise the system Documents folder.
  const std::string& documents = program_.settings().DocumentsFolder;
  if (!documents.empty()) return QString::fromStdString(documents);
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void TQeditForm::EditFont() {
  // Starts from the font at the cursor. The chosen font is merged in, and focus returns to the
  // text even after a cancel.
  if (auto font = chooseFont(RichEdit1_->currentCharFormat().font())) {
    QTextCharFormat format;
    format.setFont(*font);
    MergeFormat(format);
  }
  RichEdit1_->setFocus();
}

void TQeditForm::MergeFormat(const QTextCharFormat& format) {
  // Refreshes the toolbar afterwards, so the toggles match the merged format.
  RichEdit1_->mergeCurrentCharFormat(format);
  UpdateControls();
}

void TQeditForm::ApplyFontName(const QString& family) {
  QTextCharFormat format;
  format.setFontFamilies({family});
  MergeFormat(format);
}

void TQeditForm::FontSizeChanged(int value) {
  // Values set by UpdateControls are not applied back.
  if (updating_) return;
  const FontSizeChoice choice = ChooseFontSize(value);
  // ChooseFontSize decides whether the value applies and whether it was out of range, and gives
  // the size to use.
  if (!choice.apply) return;
  if (choice.outOfRange) {
    ui::ShowMessage({kEditorTitle, kFontSizeRangeMessage}, this);
    // The corrected size is shown without emitting valueChanged, so this handler does not run
    // again.
    const QSignalBlocker block(FontSize_);
    FontSize_->setValue(choice.size);
  }
  QTextCharFormat format;
  format.setFontPointSize(choice.size);
  MergeFormat(format);
}

void TQeditForm::SetAlignment(Qt::Alignment alignment) {
  RichEdit1_->setAlignment(alignment);
  UpdateControls();
}

void TQeditForm::SetBullets(bool on) {
  QTextCursor cursor = RichEdit1_->textCursor();
  // One edit block, so a single undo reverts the whole change.
  cursor.beginEditBlock();
  if (on) {
    // Turns the blocks the cursor covers into a new disc-bullet list.
    cursor.createList(QTextListFormat::ListDisc);
  } else if (QTextList* list = cursor.currentList()) {
    // When turning bullets off, each block from the selection's first to its last leaves the
    // cursor's list, and its block indent is set back to 0. The isValid check stops the loop at
    // the end of the document.
    const QTextBlock first = RichEdit1_->document()->findBlock(cursor.selectionStart());
    const QTextBlock last = RichEdit1_->document()->findBlock(cursor.selectionEnd());
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
      // Blocks that belong to another list are not removed from it, but their indent is still
      // reset.
      if (b.textList() == list) list->remove(b);
      QTextBlockFormat plain = b.blockFormat();
      plain.setIndent(0);
      QTextCursor(b).setBlockFormat(plain);
      if (b == last) break;
    }
  }
  cursor.endEditBlock();
  UpdateControls();
}

void TQeditForm::ApplyIndents(const Indents& indents) {
  QTextCursor cursor = RichEdit1_->textCursor();
  QTextBlockFormat format = cursor.blockFormat();
  // The indents are in points and converted to document units. Example: first 36 and left 18 give
  // a left margin of 54 × 4/3 = 72 units and a text indent of −24, so the first line starts at 48
  // units (36 points) and the following lines at 72. A negative sum is clamped to 0.
  format.setLeftMargin(std::max(0, indents.first + indents.left) * kUnitsPerPoint);
  format.setTextIndent(-indents.left * kUnitsPerPoint);
  // A negative right indent is clamped to 0.
  format.setRightMargin(std::max(0, indents.right) * kUnitsPerPoint);
  cursor.setBlockFormat(format);
  UpdateControls();
}

void TQeditForm::UpdateControls() {
  // Setting the controls below emits signals that lead back here; the flag ends that loop and also
  // blocks the font-name handler.
  if (updating_) return;
  updating_ = true;
  const QTextCursor cursor = RichEdit1_->textCursor();
  const QTextBlockFormat block = cursor.blockFormat();
  const auto points = [](double units) { return static_cast<int>(std::lround(units / kUnitsPerPoint)); };
  // Inverts ApplyIndents: 72 + (−24) = 48 units gives first = 36, and −(−24) = 24 units gives left
  // = 18, each rounded to the nearest point.
  ruler_->ShowIndents({points(block.leftMargin() + block.textIndent()), points(-block.textIndent()),
                       points(block.rightMargin())});
  const QTextCharFormat format = RichEdit1_->currentCharFormat();
  const QFont font = format.font();
  bold_->setChecked(font.bold());
  italic_->setChecked(font.italic());
  underline_->setChecked(font.underline());
  bullets_->setChecked(cursor.currentList() != nullptr);
  // fontPointSize() is 0 when the format sets no size, as for text typed with an empty format; the
  // document's default size is used then.
  const double size = format.fontPointSize() > 0 ? format.fontPointSize() : RichEdit1_->document()->defaultFont().pointSizeF();
  {
    const QSignalBlocker quiet(FontSize_);
    FontSize_->setValue(static_cast<int>(std::lround(size)));
  }
  const QStringList families = format.fontFamilies().toStringList();
  // A format with no family falls back to the document's default family.
  FontName_->setCurrentFont(QFont(families.isEmpty() ? RichEdit1_->document()->defaultFont().family() : families.first()));
  // Only the horizontal bits count, and center is tested first. Justified text matches neither
  // center nor right, so it shows as left, as does AlignLeft | AlignAbsolute.
  const Qt::Alignment h = RichEdit1_->alignment() & Qt::AlignHorizontal_Mask;
  if (h & Qt::AlignHCenter) {
    alignCenter_->setChecked(true);
  } else if (h & Qt::AlignRight) {
    alignRight_->setChecked(true);
  } else {
    alignLeft_->setChecked(true);
  }
  updating_ = false;
}

// Runs on every activation of the window. The activation family for the current encoding replaces
// the widget's and the document's default family; an empty family leaves the fonts as they were.
void TQeditForm::Activated() {
  const std::string_view family = FontsForEncoding(CurrentEncoding()).activation;
  if (!family.empty()) {
    QFont font = RichEdit1_->font();
    font.setFamilies({FromView(family)});
    RichEdit1_->setFont(font);
    QFont defaultFont = RichEdit1_->document()->defaultFont();
    defaultFont.setFamilies({FromView(family)});
    RichEdit1_->document()->setDefaultFont(defaultFont);
    // Typing goes on in this font; text the user selected keeps its own.
    if (!RichEdit1_->textCursor().hasSelection()) {
      QTextCharFormat format;
      format.setFontFamilies({FromView(family)});
      RichEdit1_->mergeCurrentCharFormat(format);
    }
  }
  RichEdit1_->setFocus();
  if (activatedOnce_) return;
  // Only the first activation: later ones must not forget edits made meanwhile.
  activatedOnce_ = true;
  RichEdit1_->document()->setModified(false);
  // The start file opens only now, on the first activation, after the document has been marked
  // unmodified.
  const QString start = StripQuotes(startFile_);
  if (!start.isEmpty()) OpenFile(start);
  UpdateControls();
}

void TQeditForm::PrepareFindReplace(bool replacing) {
  findReplace_->SetReplacing(replacing);
  // The find and replace fields use the font for the current encoding, so searched text shows as
  // it does in the document.
  QFont font = TamilFont(FontsForEncoding(CurrentEncoding()).findReplace);
  findReplace_->SetTamilFont(font);
  findReplace_->SetEncodingName(encodingName_);
  const QTextCursor cursor = RichEdit1_->textCursor();
  // A selection prefills the search field; otherwise the previous search text stays.
  if (cursor.hasSelection()) findReplace_->SetFindText(cursor.selectedText());
}

void TQeditForm::RunFindReplace(bool replacing) {
  PrepareFindReplace(replacing);
  // The dialog is modal, and each showing performs at most one action. The fields are read after
  // it closes.
  const auto button = findReplace_->Ask();
  const QString text = findReplace_->findText();
  const bool whole = findReplace_->wholeWords();
  switch (button) {
    case TFindReplaceForm::Button::kFindNext:
      FindNext(text, whole, findReplace_->fromTop());
      break;
    case TFindReplaceForm::Button::kReplace:
      ReplaceFirst(text, findReplace_->replaceText(), whole);
      break;
    case TFindReplaceForm::Button::kReplaceAll:
      ReplaceAll(text, findReplace_->replaceText(), whole);
      break;
    case TFindReplaceForm::Button::kCancel:
      break;
  }
  RichEdit1_->setFocus();
}

void TQeditForm::SearchFind() { RunFindReplace(false); }
void TQeditForm::SearchReplace() { RunFindReplace(true); }

namespace {
QTextDocument::FindFlags Flags(bool wholeWords) {
  return wholeWords ? QTextDocument::FindWholeWords : QTextDocument::FindFlags();
}
}  // namespace

void TQeditForm::FindNext(const QString& text, bool wholeWords, bool fromTop) {
  if (text.isEmpty()) return;
  const QTextCursor cursor = RichEdit1_->textCursor();
  int start = 0;
  // From a selection, the search starts one position after its start, so the match that is
  // selected is skipped. Example: a match selected at 10–14 gives a search from 11. "Top" searches
  // from 0. There is no wrap-around; when nothing is found, the cursor stays.
  if (!fromTop) start = cursor.hasSelection() ? cursor.selectionStart() + 1 : cursor.position();
  const QTextCursor found = RichEdit1_->document()->find(text, start, Flags(wholeWords));
  if (!found.isNull()) RichEdit1_->setTextCursor(found);
}

void TQeditForm::ReplaceFirst(const QString& text, const QString& replacement, bool wholeWords) {
  if (text.isEmpty()) return;
  // The search always starts at the top of the document, whatever the cursor's position, and
  // inserting over the found selection replaces it.
  QTextCursor found = RichEdit1_->document()->find(text, 0, Flags(wholeWords));
  if (found.isNull()) return;
  found.insertText(replacement);
  RichEdit1_->setTextCursor(found);
}

int TQeditForm::ReplaceAll(const QString& text, const QString& replacement, bool wholeWords) {
  if (text.isEmpty()) return 0;
  QTextDocument* document = RichEdit1_->document();
  // One edit block around all the replacements, so a single undo reverts them together.
  QTextCursor batch(document);
  batch.beginEditBlock();
  int count = 0;
  int from = 0;
  for (;;) {
    QTextCursor found = document->find(text, from, Flags(wholeWords));
    if (found.isNull()) break;
    found.insertText(replacement);
    // The next search starts after the inserted text, so a replacement holding the
    // searched text is never searched again.
    from = found.position();
    RichEdit1_->setTextCursor(found);
    ++count;
  }
  batch.endEditBlock();
  return count;
}

void TQeditForm::HelpContents() {
  (void)ui::CurrentDesktop().open((program_.tavelHome() / kHelpPage).string());
}

void TQeditForm::HelpAbout() {
  const ui::VersionNumbers v = program_.version();
  // The version shows as major.minor.patch.build. The two macros are joined to the text as
  // adjacent literals, so they must be string literals.
  const std::string text = std::string(kEditorName) + "\nVersion " + std::to_string(v.major) + "." +
                           std::to_string(v.minor) + "." + std::to_string(v.patch) + "." + std::to_string(v.build) +
                           "\n\nCopyright Quorel Systems. All rights reserved.\n" TAVEL_MAKER_SITE "\n" TAVEL_MAKER_MAIL;
  ui::ShowMessage({kEditorTitle, text}, this);
}

void TQeditForm::closeEvent(QCloseEvent* event) {
  // A Yes answer starts a save but keeps the window open, as AskToSave returns false then.
  if (AskToSave()) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool TQeditForm::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowActivate:
      Activated();
      break;
    case QEvent::Paint:
    case QEvent::UpdateRequest:
      // Repaints also check the engine, so the encoding panel follows the engine even without
      // notices.
      FollowEngine();
      break;
    default:
      break;
  }
  // Every event still goes to QMainWindow, including the ones handled above.
  return QMainWindow::event(event);
}

void TQeditForm::resizeEvent(QResizeEvent* event) {
  // A resize checks the engine's encoding too, before the window's own handling.
  FollowEngine();
  QMainWindow::resizeEvent(event);
}

}  // namespace tavel::editor
