/*
 * The main editor window shows one question of the document held by editor_ at a time: its number,
 * its text and, for each answer, a correct box, the answer and its feedback. Each edit in these
 * fields copies the whole form into editor_ through Edited. Every command calls editor_ and then
 * repaints with ShowQuestion or ShowDocument, and Report displays any Outcome that comes back. The
 * passage and properties windows push their changes into editor_ through onChanged. Actions that
 * need a document are turned off while none is open. File dialogs, the question list and the JBC
 * address dialog go through replaceable function members.
 */
#include "quiz/ui/qtutor_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "engine/charset.h"
#include "platform/registry/registry.h"
#include "quiz/core/html_export.h"
#include "quiz/core/launch.h"
#include "quiz/ui/passage_form.h"
#include "quiz/ui/props_form.h"
#include "quiz/ui/question_list.h"
#include "ui/desktop.h"
#include "ui/messages.h"
#include "ui/text8.h"

namespace tavel::quiz {
namespace {

using ui::MessageAnswer;
using ui::MessageButtons;
using ui::MessageIcon;

// JBC export addresses are kept as two string values under this key in the current user's
// registry.
constexpr char kSettingsKey[] = "\\software\\quorel systems\\quorel tutor";
constexpr char kFormMailValue[] = "JbcFormMailUrl";
constexpr char kEmailValue[] = "JbcEmail";
// Every question, answer and feedback field is shown and read in this one encoding.
constexpr int kTamil = engine::kTscii;

// Converts UTF-8 text to a QString. The size is passed explicitly, so the view does not need a
// terminating null.
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// Builds a plain-text memo in which Tab moves the focus. Its minimum height fits `lines` lines
// plus 12 px; with a line spacing of 17 and lines = 3 that is 63 px.
QTextEdit* MakeMemo(const char* name, int lines) {
  auto* memo = new QTextEdit;
  memo->setObjectName(name);
  memo->setAcceptRichText(false);
  memo->setTabChangesFocus(true);
  memo->setFont(ui::FontForEncoding(kTamil));
  const int line = memo->fontMetrics().lineSpacing();
  memo->setMinimumHeight(line * lines + 12);
  return memo;
}

}  // namespace

// A value that cannot be read leaves that field at JbcExportOptions' default.
JbcExportOptions LoadJbcAddresses() {
  JbcExportOptions options;
  const auto user = registry::Registry::Open(registry::Root::CurrentUser);
  if (auto url = user.ReadString(kSettingsKey, kFormMailValue)) options.formmail_url = *url;
  if (auto email = user.ReadString(kSettingsKey, kEmailValue)) options.email = *email;
  return options;
}

Status SaveJbcAddresses(const JbcExportOptions& options) {
  auto user = registry::Registry::Open(registry::Root::CurrentUser);
  // The URL is written first; if that fails, its error is returned and the e-mail is not written.
  if (Status s = user.WriteString(kSettingsKey, kFormMailValue, options.formmail_url); !s) return s;
  return user.WriteString(kSettingsKey, kEmailValue, options.email);
}

// The function members are set first, then the child windows, controls and commands. ShowDocument
// comes last because it fills the controls and enables the actions that MakeControls and
// MakeCommands create.
TForm1::TForm1(std::filesystem::path program, std::filesystem::path matrixFolder, QWidget* parent)
    : QMainWindow(parent), program_(std::move(program)), matrixFolder_(std::move(matrixFolder)) {
  setObjectName("TForm1");
  chooseFile = [this](FileKind kind, const QString& start) {
    struct Dialog {
      const char* caption;
      const char* filter;
      const char* suffix;
      bool save;
    };
    static constexpr Dialog kDialogs[] = {
        {"Open", "Quorel Tutor Document (*.qtd);;All Files (*)", "qtd", false},
        {"Save As", "Quorel Tutor Document (*.qtd)", "qtd", true},
        {"Export as JBC", "Hot Potatoes JBC File (*.jbc)", "jbc", true},
        {"Export as web page", "Web page (*.html)", "html", true},
    };
    // The table is indexed by FileKind's value, so its rows must stay in the same order as that
    // enum.
    const Dialog& d = kDialogs[static_cast<int>(kind)];
    QFileDialog dialog(this, d.caption, start, d.filter);
    dialog.setDefaultSuffix(d.suffix);
    dialog.setAcceptMode(d.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(d.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  };
  // Runs the list dialog modally and returns whatever it reports as chosen once the dialog closes.
  chooseFromList = [this](const std::vector<std::string>& lines) {
    TForm3 list(lines, this);
    list.exec();
    return list.chosen();
  };
  // Returns nullopt when the dialog is cancelled. Otherwise it returns both fields with
  // surrounding whitespace trimmed. The line edits belong to the dialog through its layout.
  editAddresses = [this](const JbcExportOptions& current) -> std::optional<JbcExportOptions> {
    QDialog dialog(this);
    dialog.setWindowTitle("JBC Export Addresses");
    auto* url = new QLineEdit(QString::fromStdString(current.formmail_url));
    auto* email = new QLineEdit(QString::fromStdString(current.email));
    url->setMinimumWidth(360);
    auto* form = new QFormLayout(&dialog);
    form->addRow("&Form mail script:", url);
    form->addRow("&E-mail address:", email);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return JbcExportOptions{url->text().trimmed().toStdString(), email->text().trimmed().toStdString()};
  };

  // Both windows are children of this one but appear as separate windows. Their onChanged hooks
  // copy each edit straight into editor_.
  passage_ = new TForm2(this);
  passage_->setWindowFlag(Qt::Window);
  passage_->onChanged = [this] { editor_.SetPassage(passage_->passage()); };
  props_ = new TPropsForm(this);
  props_->onChanged = [this] { editor_.SetProperties(props_->properties()); };

  MakeControls();
  MakeCommands();
  statusBar()->setObjectName("StatusBar1");
  ShowDocument();
}

TForm1::~TForm1() = default;

void TForm1::MakeControls() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);

  auto* top = new QHBoxLayout;
  auto* numberLabel = new QLabel("கேள்வி எண் (&Q):");
  txtQNum_ = new QLineEdit;
  txtQNum_->setObjectName("txtQNum");
  QFont numberFont = txtQNum_->font();
  numberFont.setBold(true);
  numberFont.setPixelSize(15);
  txtQNum_->setFont(numberFont);
  // Wide enough for five digits, plus 16 px of padding.
  txtQNum_->setMaximumWidth(txtQNum_->fontMetrics().horizontalAdvance("00000") + 16);
  txtQNum_->setToolTip("Type a question's number and press Enter to show it");
  numberLabel->setBuddy(txtQNum_);
  // Only Enter acts on the number field; typing in it alone never changes the question shown.
  connect(txtQNum_, &QLineEdit::returnPressed, this, &TForm1::NumberEntered);
  top->addWidget(numberLabel);
  top->addWidget(txtQNum_);
  top->addStretch();
  column->addLayout(top);

  auto tamilLabel = [](const char* name, const char* text) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet("color: #1a3fb0;");
    return label;
  };
  auto* lblKeelvi = tamilLabel("lblKeelvi", "கேள்வி (&K)");
  memQuest_ = MakeMemo("memQuest", 3);
  lblKeelvi->setBuddy(memQuest_);
  column->addWidget(lblKeelvi);
  column->addWidget(memQuest_, 2);

  auto* grid = new QGridLayout;
  auto* lblPathil = tamilLabel("lblPathil", "பதில்");
  auto* lblVilakkam = tamilLabel("lblVilakkam", "விளக்கம்");
  grid->addWidget(lblPathil, 0, 1);
  grid->addWidget(lblVilakkam, 0, 2);
  // Row 0 holds the headings, so answer i goes in row i + 1. The answer's three widgets all feed
  // Edited, and the check box caption's "&1", "&2", and so on give each one a mnemonic.
  for (int i = 0; i < kAnswerCount; ++i) {
    const std::string n = std::to_string(i + 1);
    auto* box = new QCheckBox(QString("சரி &%1").arg(i + 1));
    box->setObjectName(QString::fromStdString("cbCorrect" + n));
    box->setStyleSheet("color: #1a3fb0;");
    box->setToolTip("Tick when this answer is correct");
    cbCorrect_[i] = box;
    mAnswer_[i] = MakeMemo(("mAnswer" + n).c_str(), 1);
    mFeed_[i] = MakeMemo(("mFeed" + n).c_str(), 1);
    grid->addWidget(box, i + 1, 0, Qt::AlignTop);
    grid->addWidget(mAnswer_[i], i + 1, 1);
    grid->addWidget(mFeed_[i], i + 1, 2);
    connect(box, &QCheckBox::toggled, this, &TForm1::Edited);
    connect(mAnswer_[i], &QTextEdit::textChanged, this, &TForm1::Edited);
    connect(mFeed_[i], &QTextEdit::textChanged, this, &TForm1::Edited);
  }
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
  column->addLayout(grid, 5);
  connect(memQuest_, &QTextEdit::textChanged, this, &TForm1::Edited);

  // Tab goes down each answer's row: correct box, answer, feedback.
  QWidget* previous = memQuest_;
  // The chain starts at the question memo and then runs box, answer, feedback for each row in
  // turn.
  for (int i = 0; i < kAnswerCount; ++i) {
    for (QWidget* w : {static_cast<QWidget*>(cbCorrect_[i]), static_cast<QWidget*>(mAnswer_[i]),
                       static_cast<QWidget*>(mFeed_[i])}) {
      setTabOrder(previous, w);
      previous = w;
    }
  }
  setCentralWidget(page);
  resize(860, 640);
}

void TForm1::MakeCommands() {
  QMenu* file = menuBar()->addMenu("&File");
  QMenu* edit = menuBar()->addMenu("&Edit");
  QMenu* help = menuBar()->addMenu("&Help");
  auto* bar = addToolBar("Commands");
  bar->setObjectName("ToolBar1");
  bar->setMovable(false);

  // One action per command: its menu caption, its toolbar hint, and whether it needs an
  // open document.
  auto add = [&](QMenu* menu, const char* name, const char* caption, const char* hint,
                 std::optional<QStyle::StandardPixmap> icon, bool needsDocument,
                 std::function<void()> run, QKeySequence keys = {}) {
    // An action with an icon also goes on the toolbar; a null menu puts it on the toolbar only. An
    // empty hint sets no tips. Actions that need a document are recorded for UpdateEnabled.
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    if (hint[0] != '\0') {
      action->setToolTip(hint);
      action->setStatusTip(hint);
    }
    if (icon) {
      action->setIcon(style()->standardIcon(*icon));
      bar->addAction(action);
    }
    action->setShortcut(keys);
    if (menu != nullptr) menu->addAction(action);
    // Giving `this` as the context object ends the connection when the window is destroyed.
    connect(action, &QAction::triggered, this, std::move(run));
    if (needsDocument) documentCommands_.push_back(action);
    return action;
  };
  using SP = QStyle;
  add(file, "New1", "&New", "New File", SP::SP_FileIcon, false, [this] { NewClick(); }, QKeySequence::New);
  add(file, "Open1", "&Open", "Open a File", SP::SP_DialogOpenButton, false, [this] { OpenClick(); },
      QKeySequence::Open);
  add(file, "Save1", "&Save", "Save File", SP::SP_DialogSaveButton, true, [this] { SaveClick(); },
      QKeySequence::Save);
  add(file, "SaveAs1", "Save &As", "", std::nullopt, true, [this] { SaveAsClick(); });
  file->addSeparator();
  add(file, "ExportJBC1", "Export as &JBC", "Export to Hot Potatoes JBC", std::nullopt, true,
      [this] { ExportJbcClick(); });
  add(file, "ExportHtml1", "Export as &web page", "Export as a web page that runs the quiz", std::nullopt,
      true, [this] { ExportHtmlClick(); });
  add(file, "JbcAddresses1", "JBC A&ddresses...", "Addresses the exported exercise sends results to",
      std::nullopt, false, [this] { JbcAddressesClick(); });
  file->addSeparator();
  add(file, "Run1", "&Run", "Run Exercise with Quizrun", SP::SP_MediaPlay, true, [this] { RunClick(); },
      QKeySequence(Qt::Key_F9));
  add(file, "OpenPassage1", "Op&en Passage", "Open Passage to Edit", std::nullopt, true,
      [this] { EditPassageClick(); });
  add(file, "Properties1", "Quiz &Properties", "Quiz Properties", std::nullopt, true,
      [this] { PropertiesClick(); });
  file->addSeparator();
  add(file, "Quit1", "&Quit", "", std::nullopt, false, [this] { close(); }, QKeySequence::Quit);

  bar->addSeparator();
  // These toolbar buttons repeat menu commands as separate actions. They are recorded in
  // documentCommands_ like the rest and are enabled with them.
  add(nullptr, "btnPassage", "Edit Passage", "Edit Passage", SP::SP_FileDialogContentsView, true,
      [this] { EditPassageClick(); });
  add(nullptr, "btnList", "Question List", "Show a list of all questions", SP::SP_FileDialogListView, true,
      [this] { QuestionListClick(); });
  add(nullptr, "btnProps", "Quiz Properties", "Quiz Properties", SP::SP_FileDialogInfoView, true,
      [this] { PropertiesClick(); });
  bar->addSeparator();

  // Text editing goes to whichever field has the focus.
  auto toFocus = [](const char* method) {
    // Calls the named slot on whatever widget has the focus. If there is no focus widget, nothing
    // happens; if the widget has no such slot, invokeMethod returns false and nothing happens.
    return [method] {
      if (QWidget* w = QApplication::focusWidget()) QMetaObject::invokeMethod(w, method);
    };
  };
  add(edit, "Cut1", "Cu&t", "", std::nullopt, false, toFocus("cut"), QKeySequence::Cut);
  add(edit, "Copy1", "&Copy", "", std::nullopt, false, toFocus("copy"), QKeySequence::Copy);
  add(edit, "Paste1", "&Paste", "", std::nullopt, false, toFocus("paste"), QKeySequence::Paste);
  edit->addSeparator();
  add(edit, "CutQuestion1", "C&ut Question", "", std::nullopt, true, [this] { CutQuestionClick(); });
  add(edit, "CopyQuestion1", "C&opy Question", "", std::nullopt, true, [this] { CopyQuestionClick(); });
  add(edit, "PasteQuestion1", "P&aste Question", "", std::nullopt, true, [this] { PasteQuestionClick(); });
  edit->addSeparator();
  add(edit, "Insert1", "&Insert New Question", "Insert question", SP::SP_FileDialogNewFolder, true,
      [this] { InsertClick(); }, QKeySequence(Qt::CTRL | Qt::Key_Insert));
  add(edit, "Delete1", "&Delete Question", "Delete this question", SP::SP_TrashIcon, true,
      [this] { DeleteClick(); }, QKeySequence(Qt::CTRL | Qt::Key_Delete));
  add(edit, "QuestionList1", "Question Li&st", "Show a list of all questions", std::nullopt, true,
      [this] { QuestionListClick(); }, QKeySequence(Qt::CTRL | Qt::Key_L));
  edit->addSeparator();
  bar->addSeparator();
  add(edit, "First1", "&First Question", "Show first question", SP::SP_MediaSkipBackward, true,
      [this] { FirstClick(); }, QKeySequence(Qt::CTRL | Qt::Key_Home));
  add(edit, "Previous1", "P&revious Question", "Previous question", SP::SP_ArrowBack, true,
      [this] { PreviousClick(); }, QKeySequence(Qt::CTRL | Qt::Key_PageUp));
  add(edit, "Next1", "&Next Question", "Next question", SP::SP_ArrowForward, true, [this] { NextClick(); },
      QKeySequence(Qt::CTRL | Qt::Key_PageDown));
  add(edit, "Last1", "&Last Question", "Show last question", SP::SP_MediaSkipForward, true,
      [this] { LastClick(); }, QKeySequence(Qt::CTRL | Qt::Key_End));
  add(help, "About1", "&About Quorel Tutor", "", std::nullopt, false, [this] { AboutClick(); });
}

void TForm1::ShowQuestion() {
  // filling_ makes Edited ignore the change signals raised while the fields are rewritten, so
  // showing a question never writes it back into editor_.
  filling_ = true;
  const QuestionFields& shown = editor_.shown();
  txtQNum_->setText(QString::number(editor_.shown_number()));
  ui::SetEncodedText(memQuest_, shown.question, kTamil);
  for (int i = 0; i < kAnswerCount; ++i) {
    const Answer& answer = shown.answers[static_cast<size_t>(i)];
    cbCorrect_[i]->setChecked(answer.correct);
    ui::SetEncodedText(mAnswer_[i], answer.text, kTamil);
    ui::SetEncodedText(mFeed_[i], answer.feedback, kTamil);
  }
  filling_ = false;
}

// The child windows fill themselves under their own filling_ guards, so this pushes nothing back
// into editor_ through onChanged.
void TForm1::ShowDocument() {
  passage_->SetPassage(editor_.document().passage);
  props_->SetProperties(editor_.document().properties);
  props_->setWindowTitle(Text(editor_.PropertiesCaption()));
  setWindowTitle(Text(editor_.Caption()));
  ShowQuestion();
  UpdateEnabled();
}

void TForm1::UpdateEnabled() {
  const bool open = editor_.has_document();
  for (QAction* action : documentCommands_) action->setEnabled(open);
  // Turning off the central widget as well keeps the question fields from being typed in while no
  // document is open.
  centralWidget()->setEnabled(open);
}

// Every keystroke or box toggle rebuilds the complete QuestionFields from all the widgets and
// hands it to EditShown.
void TForm1::Edited() {
  if (filling_) return;
  QuestionFields fields;
  fields.question = ui::EncodedText(memQuest_, kTamil);
  for (int i = 0; i < kAnswerCount; ++i) {
    Answer& answer = fields.answers[static_cast<size_t>(i)];
    answer.correct = cbCorrect_[i]->isChecked();
    answer.text = ui::EncodedText(mAnswer_[i], kTamil);
    answer.feedback = ui::EncodedText(mFeed_[i], kTamil);
  }
  editor_.EditShown(fields);
}

// The beep, the status text and the error box are each independent; an empty status or message is
// skipped.
void TForm1::Report(const Outcome& outcome) {
  if (outcome.beep) QApplication::beep();
  if (!outcome.status.empty()) statusBar()->showMessage(Text(outcome.status));
  if (!outcome.message.empty()) ErrorBox(outcome.message);
}

void TForm1::ErrorBox(const std::string& text) {
  ui::ShowMessage({std::string(kApplicationTitle), text, MessageIcon::kError}, this);
}

// The first argument is the program to start and the rest are its arguments, so the list must hold
// at least the program.
void TForm1::StartCopy(const std::vector<std::string>& arguments) {
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (Status started = ui::CurrentDesktop().start(arguments.front(), rest); !started) {
    ErrorBox(started.error().message);
  }
}

void TForm1::CommitTyped() {
  // The question is not committed when the shown slot lies past the document's last question and
  // is still blank. For example, with 4 questions, showing number 5 with nothing typed adds no
  // empty question.
  const bool untouchedNew = editor_.shown_number() > editor_.document().question_count() &&
                            editor_.shown().blank();
  if (!untouchedNew) editor_.Commit();
}

void TForm1::Start(const std::optional<std::string>& argument) {
  // The document is shown even when Start fails, so the window reflects whatever state editor_ is
  // left in.
  if (Status started = editor_.Start(argument); !started) ErrorBox(started.error().message);
  ShowDocument();
  if (editor_.has_document()) memQuest_->setFocus();
}

void TForm1::NewClick() {
  // When the editor reports that a new document belongs in a second copy, another instance is
  // started and this window keeps its document.
  if (editor_.NewPlacement() == Placement::kSecondCopy) {
    StartCopy(NewCopyArguments(program_));
    return;
  }
  editor_.NewHere();
  ShowDocument();
  memQuest_->setFocus();
}

void TForm1::OpenClick() {
  // The path is chosen before the placement is decided, so a second copy is given the file to
  // open.
  const QString path = chooseFile(FileKind::kOpen, QString());
  if (path.isEmpty()) return;
  if (editor_.OpenPlacement() == Placement::kSecondCopy) {
    StartCopy(OpenCopyArguments(program_, path.toStdString()));
    return;
  }
  if (Status read = editor_.OpenHere(path.toStdString()); !read) ErrorBox(read.error().message);
  ShowDocument();
  if (editor_.has_document()) memQuest_->setFocus();
}

// Returns true only when the file was written. kNothing returns false, which stops RunClick and
// keeps the window open in closeEvent when Yes was chosen.
bool TForm1::SaveClick() {
  switch (editor_.SaveStepNeeded()) {
    case SaveStep::kNothing: return false;
    case SaveStep::kAskForPath: return SaveAsClick();
    case SaveStep::kWrite: break;
  }
  // The question is redrawn after a failed save as well as after a successful one.
  if (Status saved = editor_.Save(); !saved) {
    ErrorBox(saved.error().message);
    ShowQuestion();
    return false;
  }
  setWindowTitle(Text(editor_.Caption()));
  props_->setWindowTitle(Text(editor_.PropertiesCaption()));
  ShowQuestion();
  return true;
}

bool TForm1::SaveAsClick() {
  const QString path = chooseFile(FileKind::kSaveAs, QString::fromStdString(editor_.document().file_path));
  if (path.isEmpty()) return false;
  if (Status saved = editor_.SaveAs(path.toStdString()); !saved) {
    ErrorBox(saved.error().message);
    return false;
  }
  setWindowTitle(Text(editor_.Caption()));
  props_->setWindowTitle(Text(editor_.PropertiesCaption()));
  ShowQuestion();
  return true;
}

void TForm1::ExportJbcClick() {
  const QString suggested = QString::fromStdString(SuggestedJbcPath(editor_.document().file_path).string());
  const QString path = chooseFile(FileKind::kJbc, suggested);
  if (path.isEmpty()) return;
  // The typed question is committed only after a path was chosen, so a cancelled export leaves
  // editor_ unchanged.
  CommitTyped();
  // The addresses are read from the registry again on every export, so a change made with
  // JbcAddressesClick applies at once.
  if (Status written = ExportJbc(editor_.document(), path.toStdString(), LoadJbcAddresses()); !written) {
    ErrorBox(written.error().message);
    return;
  }
  statusBar()->showMessage("Exported to " + path);
}

void TForm1::ExportHtmlClick() {
  std::filesystem::path suggested = editor_.document().file_path;
  suggested.replace_extension(".html");
  const QString path = chooseFile(FileKind::kHtml, QString::fromStdString(suggested.string()));
  if (path.isEmpty()) return;
  CommitTyped();
  // The conversion table is loaded from matrixFolder_ on every export; if it fails, nothing is
  // written.
  auto toUnicode = TamilToUnicode::Load(matrixFolder_);
  if (!toUnicode) {
    ErrorBox(toUnicode.error().message);
    return;
  }
  if (Status written = ExportHtml(editor_.document(), *toUnicode, path.toStdString()); !written) {
    ErrorBox(written.error().message);
    return;
  }
  statusBar()->showMessage("Exported to " + path);
}

void TForm1::JbcAddressesClick() {
  // This command does not need a document; a cancelled dialog leaves the registry untouched.
  auto chosen = editAddresses(LoadJbcAddresses());
  if (!chosen) return;
  if (Status saved = SaveJbcAddresses(*chosen); !saved) ErrorBox(saved.error().message);
}

void TForm1::RunClick() {
  // The user must confirm and the save must succeed before the runner starts. Cancel, or a failed
  // or skipped save, stops the run.
  if (editor_.NeedsSaveBeforeRunning()) {
    const MessageAnswer answer = ui::ShowMessage(
        {std::string(kApplicationTitle), std::string(kSaveBeforeRunning), MessageIcon::kQuestion,
         MessageButtons::kOkCancel},
        this);
    if (answer != MessageAnswer::kOk) return;
    if (!SaveClick()) return;
  }
  const auto file = editor_.RunnableFile();
  if (!file) return;
  // The runner is started from the folder that holds this program.
  StartCopy(RunnerArguments(program_.parent_path(), *file));
}

void TForm1::EditPassageClick() {
  // The existing window is reused: it is shown, raised and given the focus.
  passage_->show();
  passage_->raise();
  passage_->activateWindow();
}

void TForm1::QuestionListClick() {
  // Whatever the list dialog returns is passed to ShowFromList, and the question is redrawn in
  // every case.
  editor_.ShowFromList(chooseFromList(editor_.QuestionListLines()));
  ShowQuestion();
}

void TForm1::PropertiesClick() {
  props_->setWindowTitle(Text(editor_.PropertiesCaption()));
  props_->show();
  props_->raise();
  props_->activateWindow();
}

void TForm1::CutQuestionClick() {
  auto record = editor_.CutQuestion();
  if (!record) {
    ErrorBox(record.error().message);
    return;
  }
  // The record's 8-bit bytes go onto the clipboard as text, so PasteQuestionClick can turn them
  // back into the same bytes.
  QApplication::clipboard()->setText(ui::EightBitToQString(*record));
  ShowQuestion();
}

void TForm1::CopyQuestionClick() {
  auto record = editor_.CopyQuestion();
  if (!record) {
    ErrorBox(record.error().message);
    return;
  }
  QApplication::clipboard()->setText(ui::EightBitToQString(*record));
}

void TForm1::PasteQuestionClick() {
  // Characters that stand for no byte cannot be part of a record; they are left out.
  const QString text = QApplication::clipboard()->text();
  std::string bytes;
  // The whole text is converted in one step first. Only if that fails is each character converted
  // alone, and any character without a byte is dropped: "ab" followed by such a character pastes
  // as "ab".
  if (auto all = ui::QStringToEightBit(text)) {
    bytes = *std::move(all);
  } else {
    for (QChar c : text) {
      if (auto byte = ui::QStringToEightBit(QString(c))) bytes += *byte;
    }
  }
  Report(editor_.PasteQuestion(bytes));
  ShowQuestion();
}

void TForm1::InsertClick() {
  // Insert returns no Outcome, so nothing is reported; the focus goes to the new question's text.
  editor_.Insert();
  ShowQuestion();
  memQuest_->setFocus();
}

void TForm1::DeleteClick() {
  Report(editor_.Delete());
  ShowQuestion();
}

void TForm1::FirstClick() {
  editor_.First();
  ShowQuestion();
}

void TForm1::LastClick() {
  editor_.Last();
  ShowQuestion();
}

void TForm1::PreviousClick() {
  // Moving before the first question or past the last can come back with a beep, a status or a
  // message, which Report shows.
  Report(editor_.Previous());
  ShowQuestion();
}

void TForm1::NextClick() {
  Report(editor_.Next());
  ShowQuestion();
  memQuest_->setFocus();
}

void TForm1::NumberEntered() {
  // ShowQuestion rewrites the number field with the number actually shown, so text that editor_
  // cannot use is replaced.
  memQuest_->setFocus();
  editor_.ShowNumberText(txtQNum_->text().toStdString());
  ShowQuestion();
}

void TForm1::AboutClick() { ui::ShowMessage({std::string(kApplicationTitle), AboutText()}, this); }

void TForm1::closeEvent(QCloseEvent* event) {
  if (editor_.NeedsSaveBeforeClosing()) {
    const MessageAnswer answer = ui::ShowMessage(
        {std::string(kApplicationTitle), std::string(kSaveBeforeClosing), MessageIcon::kQuestion,
         MessageButtons::kYesNoCancel},
        this);
    // A save that fails or is cancelled keeps the window, so no work is lost.
    if (answer == MessageAnswer::kCancel || (answer == MessageAnswer::kYes && !SaveClick())) {
      event->ignore();
      return;
    }
  }
  // Both child windows are hidden along with the main window.
  passage_->hide();
  props_->hide();
  event->accept();
}

}  // namespace tavel::quiz
