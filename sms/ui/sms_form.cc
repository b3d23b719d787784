/*
 * Builds and runs the SMS console's main window. Each Tamil line's text goes through ConsoleLogic,
 * and the PhonePreview redraws that line from logic_.display(). Key pad clicks reach the line that
 * logic_ reports as current, through a LineTarget. Save turns the widgets into an OutgoingRecord
 * and appends it to the Drafts folder. Send and Check Phone each snapshot the window's state into
 * a PhoneJob, and only one job_ runs at a time. While job_ is set, Send is disabled and closing
 * the window waits for the job to finish.
 */
#include "sms/ui/sms_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <fstream>

#include "platform/bus/bus.h"
#include "platform/paths/paths.h"
#include "sms/folders/phone_book.h"
#include "sms/phone/gammu_link.h"
#include "sms/phone/gammu_ports.h"
#include "sms/picture/picture_message.h"
#include "sms/ui/connection_settings.h"
#include "sms/ui/phone_job.h"
#include "sms/ui/phone_preview.h"
#include "sms/ui/send_progress.h"
#include "sms/ui/sms_message_list.h"
#include "sms/ui/sms_phonebook.h"
#include "tavel/files.h"
#include "ui/about_box.h"
#include "ui/composer_input.h"
#include "ui/core/tamil_text.h"
#include "ui/desktop.h"
#include "ui/messages.h"
#include "ui/text8.h"
#include "ui/window_program.h"

namespace tavel::sms {
namespace {

// The window class that must exist before Romanise goes ahead; the romanise command is sent to it.
constexpr char kControlPanelClass[] = "TTavelSetup";
// Passed as the command value of the message that sbTamil2RomanClick sends to that window.
constexpr uint32_t kRomaniseCommand = 49012;
// Passed as the second value of that same message.
constexpr int64_t kFromTavel = 49201;
// Opened from the folder program_.tavelHome() by the Help menu's first item.
constexpr char kHelpPage[] = "QuorelSmsdeskConsole.htm";

// Turns bytes into a QString through ui::Caption; the Send button's Tamil word goes through it.
QString Tavel(std::string_view bytes) { return QString::fromStdString(ui::Caption(bytes)); }

// The small pictures of the alignment buttons: four strokes set left, centred or right.
QIcon AlignmentIcon(Alignment alignment) {
  // Four strokes, each 2 pixels high, at y = 2, 5, 8 and 11. Centred x is (16 - w) / 2 and right x
  // is 15 - w, so the 7-wide stroke starts at 1, 4 or 8.
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  const int widths[] = {14, 9, 12, 7};
  for (int i = 0; i < 4; ++i) {
    const int w = widths[i];
    const int x = alignment == Alignment::kLeft ? 1 : alignment == Alignment::kCenter ? (16 - w) / 2 : 15 - w;
    painter.fillRect(x, 2 + 3 * i, w, 2, QApplication::palette().color(QPalette::WindowText));
  }
  return QIcon(pixmap);
}

// The key pad's picture button: the dot that ends a syllable.
QIcon PulliIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  // Antialiasing keeps the 3-pixel-radius dot round on a 16x16 pixmap.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QApplication::palette().color(QPalette::ButtonText));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPointF(8, 8), 3, 3);
  return QIcon(pixmap);
}

// Lets KeyPad::Click type into a QLineEdit through the FocusedLine interface without knowing about
// Qt widgets.
class LineTarget final : public FocusedLine {
 public:
  explicit LineTarget(QLineEdit* line) : line_(line) {}
  void Backspace() override { line_->backspace(); }
  void Character(unsigned char c) override {
    const char byte = static_cast<char>(c);
    // Each byte from the key pad is mapped through the 8-bit table into one character at the
    // line's cursor.
    line_->insert(ui::EightBitToQString(std::string_view(&byte, 1)));
  }

 private:
  QLineEdit* line_;
};

// A line's text in the console encoding; rendering, records and Romanise all read the lines
// through it.
std::string Bytes(const QLineEdit* line) { return ui::EncodedText(line, kConsoleEncoding); }

}  // namespace

// The caller owns the returned dialog; the Help menu holds it in a unique_ptr for the length of
// exec().
QDialog* MakeAboutBox(QWidget* parent) {
  return new ui::AboutBox({QStringLiteral(" About ") + kSmsTitle, kSmsTitle,
                           *ui::Utf8ToTamil("தமிழ் குறுஞ்செய்தி", kConsoleEncoding), false},
                          parent);
}

// Settings and the picture argument are read, and logic_ started, before any widget exists. The
// composer is attached only after BuildTamilPart has filled lines_.
TQuorelSMS::TQuorelSMS(ui::WindowProgram& program, ui::EngineLink& engine, const QStringList& arguments,
                       QWidget* parent)
    : QMainWindow(parent), program_(program), engine_(engine), logic_(engine) {
  setObjectName("TQuorelSMS");
  setWindowTitle(QStringLiteral("  ") + kSmsTitle);
  connection_.port = program_.settings().ComPort;
  connection_.link_type = program_.settings().ComType;
  // The same file is written by Copy Picture and by a Send's picture hook, so the two share one
  // temporary picture.
  tempPicturePath_ = platform::TempFolder() / "t.bmp";
  // Only the first argument is looked at; any others are ignored.
  if (!arguments.isEmpty()) picture_ = ParsePictureArgument(arguments.front().toStdString());
  logic_.Start();

  auto* central = new QWidget(this);
  auto* columns = new QHBoxLayout(central);
  preview_ = new PhonePreview(central);
  preview_->setObjectName("imgPhone");
  auto* middle = new QVBoxLayout;
  middle->addWidget(BuildTamilPart());
  middle->addWidget(BuildKeyPad());
  middle->addStretch();
  columns->addWidget(preview_);
  columns->addLayout(middle);
  columns->addWidget(BuildMessagePart(), 1);
  setCentralWidget(central);
  BuildMenus();

  status_ = new QLabel(this);
  status_->setObjectName("lblStatus");
  statusBar()->addWidget(status_, 1);

  composer_ = new ui::ComposerInput(kConsoleEncoding, 1, this);
  // Every line is attached, the hidden last one included.
  for (auto* line : lines_) composer_->Attach(line);
  // The running engine types Tamil into the lines itself; the program's own composer is
  // only for when there is no engine.
  composer_->SetActive(!logic_.enginePresent());

  // Draws each line once so the preview matches the empty lines before any typing.
  for (int k = 0; k < kTamilLines; ++k) RenderLine(k);
  // Runs after the first render, so the loaded picture is the last thing drawn on the preview.
  if (picture_.pictureMode) LoadPicture();
  UpdateSendEnabled();
}

TQuorelSMS::~TQuorelSMS() {
  // Stops a phone job that is still running when the window goes away.
  if (job_ != nullptr) job_->Cancel();
}

// Both folders sit in the user's home, so every user has a separate Drafts and Outbox.
std::filesystem::path TQuorelSMS::draftsPath() const { return program_.userHome() / "Drafts.sms"; }
std::filesystem::path TQuorelSMS::outboxPath() const { return program_.userHome() / "Outbox.sms"; }
QString TQuorelSMS::statusText() const { return status_->text(); }
PhoneJob* TQuorelSMS::runningJob() const { return job_; }

// Each line gets this window as its event filter, which is how eventFilter tracks focus. Its
// textChanged redraws just that line.
QWidget* TQuorelSMS::BuildTamilPart() {
  auto* box = new QGroupBox(tr("Tamil message (picture)"), this);
  auto* grid = new QGridLayout(box);
  const QFont tamilFont = ui::FontForEncoding(kConsoleEncoding, 15);
  for (int k = 0; k < kTamilLines; ++k) {
    auto* line = new QLineEdit(box);
    line->setObjectName(QStringLiteral("edTamilLine%1").arg(k + 1));
    line->setFont(tamilFont);
    line->setAccessibleName(tr("Tamil line %1").arg(k + 1));
    line->installEventFilter(this);
    // k is captured by value, so each line's handler redraws its own row.
    connect(line, &QLineEdit::textChanged, this, [this, k] { RenderLine(k); });
    lines_[k] = line;

    auto* align = new QToolButton(box);
    align->setObjectName(QStringLiteral("sbAlignLine%1").arg(k + 1));
    align->setIcon(AlignmentIcon(Alignment::kLeft));
    align->setToolTip(tr("Alignment of line %1").arg(k + 1));
    align->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(align);
    const std::pair<const char*, Alignment> choices[] = {
        {"Left", Alignment::kLeft}, {"Center", Alignment::kCenter}, {"Right", Alignment::kRight}};
    for (const auto& [text, alignment] : choices) {
      // A structured binding is copied into a plain variable so the lambda can capture it.
      const Alignment a = alignment;
      menu->addAction(AlignmentIcon(a), tr(text), this, [this, k, a] { SetLineAlignment(k, a); });
    }
    align->setMenu(menu);
    alignButtons_[k] = align;

    grid->addWidget(align, k, 0);
    grid->addWidget(line, k, 1);
    // The hidden line still exists: it is rendered, saved in records and sent to Romanise like the
    // others.
    if (k == kTamilLines - 1) align->hide(), line->hide();  // the record's fourth line
  }
  return box;
}

// The first 48 buttons fill 8 columns of 6 from top to bottom, so button 13 goes to row 1, column
// 2. Any further buttons go in row 6.
QWidget* TQuorelSMS::BuildKeyPad() {
  auto* box = new QGroupBox(tr("Key pad"), this);
  auto* grid = new QGridLayout(box);
  grid->setSpacing(2);
  const QFont tamilFont = ui::FontForEncoding(kConsoleEncoding, 13);
  constexpr int kRowsPerColumn = 6;
  constexpr int kColumns = 8;
  for (int i = 0; i < static_cast<int>(kKeyPadButtons.size()); ++i) {
    const KeyPadButton& key = kKeyPadButtons[i];
    auto* button = new QToolButton(box);
    button->setObjectName(QStringLiteral("sbKey%1").arg(i + 1));
    // The focus stays in the Tamil line the pad types into.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(false);
    button->setMinimumSize(34, 30);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An empty caption marks the pulli key. KeyPadClick still passes that empty caption on to
    // keyPad_.
    if (key.caption.empty()) {
      button->setIcon(PulliIcon());
      button->setToolTip(tr("End the syllable (f)"));
    } else {
      button->setText(ui::EightBitToQString(key.caption));
      // Only captions starting with a byte of 0x80 or above are Tamil and need the Tamil font;
      // plain ASCII keeps the default one.
      if (static_cast<unsigned char>(key.caption[0]) >= 0x80) button->setFont(tamilFont);
    }
    connect(button, &QToolButton::clicked, this, [this, i] { KeyPadClick(i); });
    if (i < kColumns * kRowsPerColumn) {
      grid->addWidget(button, i % kRowsPerColumn, i / kRowsPerColumn);
    } else {
      // b = 0 is the space key spanning columns 0 to 3; b = 1 to 4 go in columns 4 to 7.
      const int b = i - kColumns * kRowsPerColumn;  // the bottom row: a wide space, then four
      if (b == 0) {
        grid->addWidget(button, kRowsPerColumn, 0, 1, 4);
      } else {
        grid->addWidget(button, kRowsPerColumn, 3 + b);
      }
    }
  }
  return box;
}

QWidget* TQuorelSMS::BuildMessagePart() {
  auto* panel = new QWidget(this);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* englishLabel = new QLabel(tr("&English message (text):"), panel);
  english_ = new QPlainTextEdit(panel);
  english_->setObjectName("memEnglish");
  english_->setTabChangesFocus(true);
  englishLabel->setBuddy(english_);
  // Braces are swapped for parentheses as they are typed, so "a{b}" becomes "a(b)". The length
  // stays the same, so the saved caret position is still valid. The blocker keeps setPlainText
  // from firing this handler again.
  connect(english_, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = english_->toPlainText();
    if (!text.contains('{') && !text.contains('}')) return;
    QString mapped = text;
    mapped.replace('{', '(').replace('}', ')');
    const int caret = english_->textCursor().position();
    QSignalBlocker block(english_);
    english_->setPlainText(mapped);
    QTextCursor cursor = english_->textCursor();
    cursor.setPosition(caret);
    english_->setTextCursor(cursor);
  });

  auto* include = new QGroupBox(tr("Include"), panel);
  auto* includeLayout = new QVBoxLayout(include);
  includePicture_ = new QCheckBox(tr("Picture (Tamil) Message"), include);
  includePicture_->setObjectName("cbIncludePicture");
  includeText_ = new QCheckBox(tr("Text (English) Message"), include);
  includeText_->setObjectName("cbIncludeText");
  includeSignature_ = new QCheckBox(tr("Signature"), include);
  includeSignature_->setObjectName("cbIncludeSignature");
  // All three start checked. Any toggle rechecks whether Send may be enabled.
  for (auto* box : {includePicture_, includeText_, includeSignature_}) {
    box->setChecked(true);
    includeLayout->addWidget(box);
    connect(box, &QCheckBox::toggled, this, &TQuorelSMS::UpdateSendEnabled);
  }

  auto* recipientsBox = new QGroupBox(tr("&Recipients"), panel);
  auto* recipientsLayout = new QGridLayout(recipientsBox);
  recipients_ = new QListWidget(recipientsBox);
  recipients_->setObjectName("lbRecipients");
  // The list sorts itself, so Record and Send get recipients in sorted order, not in the order
  // they were added.
  recipients_->setSortingEnabled(true);
  recipients_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(recipients_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.addAction(tr("Add Recipient"), this, &TQuorelSMS::sbAddRecipientClick);
    menu.addAction(tr("Remove Recipient"), this, &TQuorelSMS::sbRemoveRecipientClick)
        ->setEnabled(recipients_->currentItem() != nullptr);
    menu.addAction(tr("Open Phone Book"), this, &TQuorelSMS::sbShowAddressBookClick);
    menu.exec(recipients_->viewport()->mapToGlobal(at));
  });
  // Builds one of the tool buttons under the recipient list; the text doubles as tooltip and
  // status tip.
  auto tool = [&](const char* name, const QString& text, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(recipientsBox);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(text);
    b->setStatusTip(text);
    b->setIcon(style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
  };
  auto* add = tool("sbAddRecipient", tr("Add Recipient"), QStyle::SP_FileDialogNewFolder);
  removeRecipient_ = tool("sbRemoveRecipient", tr("Remove Recipient from List"), QStyle::SP_TrashIcon);
  // The tooltip keeps the long wording while the label is shortened.
  removeRecipient_->setText(tr("Remove"));
  removeRecipient_->setEnabled(false);
  removeRecipient_->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* book = tool("sbShowAddressBook", tr("View Phone Numbers"), QStyle::SP_FileDialogContentsView);
  book->setText(tr("Phone Book"));
  connect(add, &QToolButton::clicked, this, &TQuorelSMS::sbAddRecipientClick);
  connect(removeRecipient_, &QToolButton::clicked, this, &TQuorelSMS::sbRemoveRecipientClick);
  // A right click on Remove offers to clear the whole list after a Yes/No question.
  connect(removeRecipient_, &QToolButton::customContextMenuRequested, this, [this] {
    if (ui::ShowMessage({kSmsTitle, "Clear entries?", ui::MessageIcon::kQuestion, ui::MessageButtons::kYesNo},
                        this) == ui::MessageAnswer::kYes) {
      recipients_->clear();
      removeRecipient_->setEnabled(false);
    }
  });
  connect(book, &QToolButton::clicked, this, &TQuorelSMS::sbShowAddressBookClick);
  connect(recipients_, &QListWidget::currentItemChanged, this,
          [this](QListWidgetItem* item) { removeRecipient_->setEnabled(item != nullptr); });
  recipientsLayout->addWidget(recipients_, 0, 0, 1, 3);
  recipientsLayout->addWidget(add, 1, 0);
  recipientsLayout->addWidget(removeRecipient_, 1, 1);
  recipientsLayout->addWidget(book, 1, 2);

  send_ = new QPushButton(Tavel(kSendWord) + QStringLiteral(" (Send)"), panel);
  send_->setObjectName("btnSend");
  send_->setFont(ui::FontForEncoding(6, send_->font().pointSize() + 2));
  // Set again with the & so Alt+S triggers Send. The height then gets 8 pixels over the hint of
  // the enlarged font.
  send_->setText(Tavel(kSendWord) + QStringLiteral(" (&Send)"));
  send_->setMinimumHeight(send_->sizeHint().height() + 8);
  connect(send_, &QPushButton::clicked, this, &TQuorelSMS::btnSendClick);

  layout->addWidget(englishLabel);
  layout->addWidget(english_, 2);
  layout->addWidget(include);
  layout->addWidget(recipientsBox, 3);
  layout->addWidget(send_);
  return panel;
}

void TQuorelSMS::BuildMenus() {
  // slot may be a member function pointer or a lambda. name is optional and is set as the action's
  // object name.
  auto action = [this](const QString& text, auto slot, const char* name = nullptr) {
    auto* a = new QAction(text, this);
    if (name) a->setObjectName(name);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  auto* file = menuBar()->addMenu(tr("&File"));
  file->addAction(action(tr("&New Message"), &TQuorelSMS::sbNewClick, "mnuNew"));
  file->addAction(action(tr("&Save Message"), &TQuorelSMS::sbSaveClick, "mnuSave"));
  auto* open = file->addMenu(tr("&Open"));
  open->addAction(action(tr("&Sent Folder"), [this] { OpenFolder(outboxPath()); }, "mnuSentFolder"));
  open->addAction(action(tr("&Drafts Folder"), [this] { OpenFolder(draftsPath()); }, "mnuDraftsFolder"));
  file->addAction(action(tr("Connection Se&ttings..."), &TQuorelSMS::ConnectionSettingsClick, "mnuConnection"));
  file->addSeparator();
  // Exit calls close(), so it goes through closeEvent's handling of a running job.
  auto* exit = action(tr("E&xit"), &QWidget::close, "mnuExit");
  exit->setShortcut(QKeySequence::Quit);
  file->addAction(exit);

  // The edit commands work on whichever of the Tamil lines or the English text has the focus.
  auto onFocused = [this](auto lineCall, auto memoCall) {
    return [this, lineCall, memoCall] {
      QWidget* focused = QApplication::focusWidget();
      if (auto* line = qobject_cast<QLineEdit*>(focused);
          line && std::find(lines_.begin(), lines_.end(), line) != lines_.end()) {
        lineCall(line);
      } else if (focused == english_) {
        memoCall(english_);
      }
    };
  };
  auto* edit = menuBar()->addMenu(tr("&Edit"));
  auto* cut = action(tr("&Cut"), onFocused([](QLineEdit* l) { l->cut(); }, [](QPlainTextEdit* m) { m->cut(); }),
                     "mnuCut");
  auto* copy = action(tr("C&opy"), onFocused([](QLineEdit* l) { l->copy(); }, [](QPlainTextEdit* m) { m->copy(); }),
                      "mnuCopy");
  auto* paste = action(tr("&Paste"),
                       onFocused([](QLineEdit* l) { l->paste(); }, [](QPlainTextEdit* m) { m->paste(); }), "mnuPaste");
  auto* del = action(tr("&Delete"),
                     onFocused([](QLineEdit* l) { if (l->hasSelectedText()) l->del(); },
                               [](QPlainTextEdit* m) { m->textCursor().removeSelectedText(); }),
                     "mnuDelete");
  for (auto* a : {cut, copy, paste, del}) edit->addAction(a);
  edit->addSeparator();
  edit->addAction(action(tr("Clear &Tamil"), &TQuorelSMS::ClearTamil, "mnuClearTamil"));
  edit->addAction(action(tr("Clear &English"), &TQuorelSMS::ClearEnglish, "mnuClearEnglish"));
  // Kept as a member so sbNewClick can enable it again.
  copyPicture_ = action(tr("Cop&y Picture"), &TQuorelSMS::CopyPicture, "mnuCopyPicture");
  edit->addAction(copyPicture_);

  auto* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(action(tr("&Tamil SMS Help"), [this] {
    ui::CurrentDesktop().open((program_.tavelHome() / kHelpPage).string());
  }, "mnuHelp"));
  help->addAction(action(tr("&About Tamil SMS"), [this] {
    // The dialog is deleted when exec() returns.
    std::unique_ptr<QDialog> box(MakeAboutBox(this));
    box->exec();
  }, "mnuAbout"));

  auto* tools = addToolBar(tr("Message"));
  tools->setObjectName("tbMessage");
  tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tools->setMovable(false);
  // Each toolbar widget gets the name passed in, so it can be found by object name like the menu
  // actions.
  auto button = [&](const char* name, const QString& text, const QString& hint, QStyle::StandardPixmap icon,
                    auto slot) {
    auto* a = action(text, slot);
    a->setIcon(style()->standardIcon(icon));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    tools->addAction(a);
    tools->widgetForAction(a)->setObjectName(name);
  };
  button("sbNew", tr("New"), tr("New Message"), QStyle::SP_FileIcon, &TQuorelSMS::sbNewClick);
  button("sbSave", tr("Save"), tr("Save Message"), QStyle::SP_DialogSaveButton, &TQuorelSMS::sbSaveClick);
  button("sbTamil2Roman", tr("Romanise"), tr("Romanise Tamil message"), QStyle::SP_ArrowRight,
         &TQuorelSMS::sbTamil2RomanClick);
  button("sbCheckConnection", tr("Check Phone"), tr("Check connection to phone"), QStyle::SP_DriveNetIcon,
         &TQuorelSMS::sbCheckConnectionClick);
}

void TQuorelSMS::SetStatus(const QString& text) { status_->setText(text); }

// logic_ gets the line's bytes first, so display() already holds the new text when the preview
// redraws that one line.
void TQuorelSMS::RenderLine(int line) {
  logic_.SetLineText(line, Bytes(lines_[line]));
  preview_->ShowLine(logic_.display(), line);
}

// The button's icon, logic_'s stored alignment and the preview are updated together, in that
// order.
void TQuorelSMS::SetLineAlignment(int line, Alignment alignment) {
  alignButtons_[line]->setIcon(AlignmentIcon(alignment));
  logic_.SetAlignment(line, alignment);
  preview_->ShowLine(logic_.display(), line);
}

// Send needs no running job and at least one checked part. The recipient list is not looked at
// here.
void TQuorelSMS::UpdateSendEnabled() {
  send_->setEnabled(job_ == nullptr &&
                    (includePicture_->isChecked() || includeText_->isChecked() || includeSignature_->isChecked()));
}

void TQuorelSMS::changeEvent(QEvent* event) {
  // logic_ is told every time the window gains or loses activation.
  if (event->type() == QEvent::ActivationChange) logic_.Activated(isActiveWindow());
  QMainWindow::changeEvent(event);
}

// Keeps logic_'s current line in step with focus. The current line is the one KeyPadClick types
// into. The event is always passed on afterwards.
bool TQuorelSMS::eventFilter(QObject* watched, QEvent* event) {
  const auto found = std::find(lines_.begin(), lines_.end(), watched);
  if (found != lines_.end()) {
    if (event->type() == QEvent::FocusIn) {
      logic_.LineFocused(static_cast<int>(found - lines_.begin()));
      SetStatus({});
    } else if (event->type() == QEvent::FocusOut) {
      // A click on the key pad or a menu does not take the line's turn away.
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // Any other reason, such as Tab or a click in the English text, ends the line's turn and
      // clears the status.
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
        logic_.LineLeft();
        SetStatus({});
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TQuorelSMS::closeEvent(QCloseEvent* event) {
  if (job_ != nullptr) {
    // The phone is still being talked to: stop after the current call, then close.
    job_->Cancel();
    // Queued, so close runs again after RunPhoneJob's finished handler has cleared job_. Then this
    // check lets the window close.
    connect(job_, &PhoneJob::finished, this, &QWidget::close, Qt::QueuedConnection);
    event->ignore();
    return;
  }
  // logic_ is told the window is inactive before it closes.
  logic_.Activated(false);
  QMainWindow::closeEvent(event);
}

void TQuorelSMS::KeyPadClick(int button) {
  const int current = logic_.currentLine();
  std::optional<LineTarget> target;
  // No target when no line is current or the line is disabled, as it is in picture mode. The key
  // pad then gets null and types nothing.
  if (current >= 0 && lines_[current]->isEnabled()) target.emplace(lines_[current]);
  const std::string_view status = keyPad_.Click(kKeyPadButtons[button].caption, target ? &*target : nullptr);
  // Only a non-empty status from the key pad replaces the status bar text.
  if (!status.empty()) SetStatus(QString::fromLatin1(status.data(), static_cast<qsizetype>(status.size())));
}

void TQuorelSMS::sbNewClick() {
  for (auto* line : lines_) {
    // Lines that LoadPicture disabled are enabled again.
    line->setEnabled(true);
    line->clear();
  }
  for (int k = 0; k < kTamilLines; ++k) RenderLine(k);
  english_->clear();
  for (auto* box : {includePicture_, includeText_, includeSignature_}) box->setChecked(true);
  recipients_->clear();
  copyPicture_->setEnabled(true);
}

void TQuorelSMS::ClearTamil() {
  for (auto* line : lines_) line->clear();
  for (int k = 0; k < kTamilLines; ++k) RenderLine(k);
}

void TQuorelSMS::ClearEnglish() { english_->clear(); }

void TQuorelSMS::CopyPicture() {
  // The picture is written to the temporary file and read back from it. Only a failed write is
  // reported; then nothing is copied.
  auto written = WritePictureMessage(tempPicturePath_, logic_.display());
  if (!written) {
    ui::ShowError(kSmsTitle, written.error().message, this);
    return;
  }
  QImage picture(QString::fromStdString(tempPicturePath_.string()));
  // Converted to a one-bit image before it goes on the clipboard.
  QApplication::clipboard()->setImage(picture.convertToFormat(QImage::Format_Mono));
  SetStatus(tr("Picture message copied to clipboard."));
}

void TQuorelSMS::sbTamil2RomanClick() {
  TamilLines lines;
  for (int k = 0; k < kTamilLines; ++k) lines[k] = Bytes(lines_[k]);
  // All lines empty: only a status message, and no request file is written.
  if (std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return l.empty(); })) {
    SetStatus(QString::fromLatin1(kNothingToRomanise.data(), static_cast<qsizetype>(kNothingToRomanise.size())));
    return;
  }
  if (!platform::FindWindow(kControlPanelClass)) {
    ui::ShowMessage({kSmsTitle, "Quorel Tavel not running. Cannot Romanise text."}, this);
    return;
  }
  const auto folder = platform::TempFolder();
  if (auto written = WriteRomaniseRequest(folder, lines); !written) {
    ui::ShowError(kSmsTitle, written.error().message, this);
    return;
  }
  // The result file is read right after this call returns, from the same temporary folder the
  // request was written to.
  platform::SendMessage(kControlPanelClass, platform::kCommandMessage, kRomaniseCommand, kFromTavel);
  auto text = ReadWholeFile(folder / kRomaniseFileName);
  if (!text) {
    ui::ShowError(kSmsTitle, text.error().message, this);
    return;
  }
  // The Latin-1 result replaces the English text, with leading and trailing whitespace removed.
  english_->setPlainText(QString::fromLatin1(text->data(), static_cast<qsizetype>(text->size())).trimmed());
}

OutgoingRecord TQuorelSMS::Record() const {
  OutgoingRecord record;
  const auto v = program_.version();
  // The version is stored as "major.minor"; major 3 and minor 1 give "3.1".
  record.version = std::to_string(v.major) + "." + std::to_string(v.minor);
  for (int k = 0; k < kTamilLines; ++k) record.tamil[k] = Bytes(lines_[k]);
  const QByteArray english = english_->toPlainText().toLatin1();
  // The English text goes through Latin-1 and WithoutBraces before it is stored.
  record.english = WithoutBraces(std::string_view(english.data(), static_cast<size_t>(english.size())));
  for (int i = 0; i < recipients_->count(); ++i) record.recipients.push_back(recipients_->item(i)->text().toStdString());
  record.picture = includePicture_->isChecked();
  record.text = includeText_->isChecked();
  record.signature = includeSignature_->isChecked();
  return record;
}

void TQuorelSMS::SaveInto(const std::filesystem::path& folder) {
  const OutgoingRecord record = Record();
  // HasContent decides; a record without content is not appended and the status says so.
  if (!HasContent(record)) {
    SetStatus(tr("Nothing to save!"));
    return;
  }
  const std::time_t now = std::time(nullptr);
  std::tm when{};
  // The record is stamped with the local time at the moment of saving.
  localtime_r(&now, &when);
  if (auto saved = AppendRecord(folder, BuildRecord(record, when)); !saved) {
    ui::ShowMessage({kSmsTitle, saved.error().message, ui::MessageIcon::kError}, this);
    return;
  }
  SetStatus(QString::fromStdString("Message saved into " + folder.string()));
}

void TQuorelSMS::sbSaveClick() { SaveInto(draftsPath()); }

void TQuorelSMS::AddRecipient(const QString& entry) {
  // Empty entries are skipped. Duplicates are added again.
  if (!entry.isEmpty()) recipients_->addItem(entry);
}

void TQuorelSMS::sbAddRecipientClick() {
  bool ok = false;
  const QString number = QInputDialog::getText(this, tr("Add Recipient"), tr("Enter Mobile Phone Number"),
                                               QLineEdit::Normal, QString(), &ok);
  // Cancelling the input dialog leaves the list unchanged.
  if (ok) AddRecipient(number);
}

void TQuorelSMS::sbRemoveRecipientClick() {
  // Deleting the item removes it from the list; with no current item this deletes null and nothing
  // changes.
  delete recipients_->currentItem();
  removeRecipient_->setEnabled(recipients_->currentItem() != nullptr);
}

std::unique_ptr<PhoneLink> TQuorelSMS::MakeLink() const {
  // An installed factory takes precedence. Otherwise each call builds a new GammuLink from the
  // ports loaded from the user's home.
  if (linkFactory_) return linkFactory_();
  return std::make_unique<GammuLink>(LoadGammuPorts(program_.userHome()));
}

void TQuorelSMS::sbShowAddressBookClick() {
  // The phone book gets its own link maker. Its collected entries are added only when the dialog
  // is accepted.
  TForm_Phonebook book(program_.userHome(), connection_, [this] { return MakeLink(); }, this);
  book.setWindowTitle(QStringLiteral(" ") + kSmsTitle + QStringLiteral(" - Phone Book"));
  if (book.exec() != QDialog::Accepted) return;
  for (const auto& entry : book.collected()) AddRecipient(QString::fromStdString(entry));
}

void TQuorelSMS::OpenFolder(const std::filesystem::path& folder) {
  TForm_MessageList list(this);
  list.setWindowTitle(QStringLiteral(" ") + kSmsTitle + QStringLiteral(" - Message List"));
  // If the folder cannot be opened, no list is shown.
  if (!list.Open(folder)) return;
  if (list.exec() == QDialog::Accepted && list.chosen()) LoadRecord(*list.chosen());
}

void TQuorelSMS::LoadRecord(const MESGREC& record) {
  for (int k = 0; k < kTamilLines; ++k) {
    // All kTamilLines lines are loaded, the hidden one included. Each is redrawn after its text
    // and font are set.
    ui::SetEncodedText(lines_[k], record.tamil[k], kConsoleEncoding);
    lines_[k]->setFont(ui::FontForEncoding(kConsoleEncoding, 15));
    RenderLine(k);
  }
  english_->setPlainText(QString::fromLatin1(record.text.data(), static_cast<qsizetype>(record.text.size())));
  recipients_->clear();
  for (const auto& entry : record.recipients) AddRecipient(QString::fromStdString(entry));
  const std::array<QCheckBox*, 3> boxes = {includePicture_, includeText_, includeSignature_};
  // Flag characters 0, 1 and 2 set picture, text and signature. "101" checks picture and
  // signature. Missing characters leave their boxes unchecked.
  for (size_t i = 0; i < boxes.size(); ++i) boxes[i]->setChecked(i < record.flags.size() && record.flags[i] == '1');
}

void TQuorelSMS::ConnectionSettingsClick() {
  TConnectionSettings settings(program_.userHome(), this);
  settings.exec();
}

void TQuorelSMS::RunPhoneJob(std::unique_ptr<PhoneJob> job) {
  // The job is held as a raw pointer from here on. The finished handler below deletes it.
  job_ = job.release();
  connect(job_, &PhoneJob::status, this, &TQuorelSMS::SetStatus);
  // The override cursor is pushed on busy and popped on idle, so busy(true) and busy(false) must
  // come in pairs.
  connect(job_, &PhoneJob::busy, this, [](bool on) {
    if (on) {
      QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
  });
  connect(job_, &PhoneJob::finished, this, [this] {
    // deleteLater, because finished is emitted by the job itself. Clearing job_ lets Send and
    // closing go ahead.
    job_->deleteLater();
    job_ = nullptr;
    UpdateSendEnabled();
  });
  // Disables Send before the job starts.
  UpdateSendEnabled();
  job_->Start();
}

void TQuorelSMS::sbCheckConnectionClick() {
  // A second check is refused while any job is running.
  if (job_ != nullptr) return;
  PhoneJob::Hooks hooks;
  hooks.storeConnection = [this](const Connection& c) {
    // Unlike Send's hook, this one also updates connection_ right away, then saves the port and
    // type into the settings.
    connection_ = c;
    program_.settings().ComPort = c.port;
    program_.settings().ComType = c.link_type;
    if (auto saved = program_.settings().Save(); !saved) ui::ShowError(kSmsTitle, saved.error().message, this);
  };
  auto connection = std::make_shared<Connection>(connection_);
  RunPhoneJob(std::make_unique<PhoneJob>(MakeLink(), this, std::move(hooks),
                                         [connection](PhoneLink& link, SendHost& host) {
                                           // The connection is stored only when DetectPhone
                                           // reports success.
                                           if (DetectPhone(link, *connection, host)) host.StoreConnection(*connection);
                                         }));
}

void TQuorelSMS::btnSendClick() {
  // A Send while any job runs is ignored.
  if (job_ != nullptr) return;
  SendRequest request;
  for (int i = 0; i < recipients_->count(); ++i) request.recipients.push_back(recipients_->item(i)->text().toStdString());
  const QByteArray english = english_->toPlainText().toLatin1();
  request.english.assign(english.data(), static_cast<size_t>(english.size()));
  request.include_picture = includePicture_->isChecked();
  request.include_text = includeText_->isChecked();
  request.include_signature = includeSignature_->isChecked();
  // The signature is read from the phone book at click time, not when the job later uses it.
  request.signature = PhoneBook::Load(program_.userHome()).signature();
  request.picture_mode = picture_.pictureMode;
  request.picture_path = picture_.picturePath;

  // The worker sees snapshots only: the display and the record as they are now.
  PhoneJob::Hooks hooks;
  // Captured by value, so the picture sent is the display as it was at the click.
  hooks.buildPicture = [display = logic_.display(), path = tempPicturePath_] {
    auto written = WritePictureMessage(path, display);
    // The picture counts as usable only if the write succeeded and returned true.
    return SendHost::Picture{path.string(), written && *written};
  };
  hooks.deletePicture = [path = tempPicturePath_] {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  };
  const OutgoingRecord record = Record();
  const std::time_t now = std::time(nullptr);
  std::tm when{};
  localtime_r(&now, &when);
  // The record line and its time stamp are built now. The append happens when the job calls the
  // hook.
  hooks.saveToOutbox = [this, line = BuildRecord(record, when), folder = outboxPath(), content = HasContent(record)] {
    if (!content) return;
    auto saved = AppendRecord(folder, line);
    const QString status = saved ? QString::fromStdString("Message saved into " + folder.string())
                                 : QString::fromStdString(saved.error().message);
    // Posted as a queued call, so SetStatus runs in this window's event loop whichever thread
    // calls the hook.
    QMetaObject::invokeMethod(this, [this, status] { SetStatus(status); }, Qt::QueuedConnection);
  };
  // This hook saves only the settings. connection_ itself is updated when the job finishes, by the
  // handler further below.
  hooks.storeConnection = [this](const Connection& c) {
    program_.settings().ComPort = c.port;
    program_.settings().ComType = c.link_type;
    if (auto saved = program_.settings().Save(); !saved) ui::ShowError(kSmsTitle, saved.error().message, this);
  };
  // Shared between the job's body and the finished handler, so changes the send makes to the
  // connection come back into connection_.
  auto connection = std::make_shared<Connection>(connection_);
  auto job = std::make_unique<PhoneJob>(
      MakeLink(), this, std::move(hooks),
      [connection, request](PhoneLink& link, SendHost& host) { SendMessage(link, *connection, request, host); });
  PhoneJob* started = job.get();
  // The progress window appears only when there are recipients. The job runs either way.
  if (!request.recipients.empty()) {
    auto* progress = new SendProgress(request.recipients, this);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->Follow(*started);
    progress->show();
    // A QPointer, so sendProgress() returns null once the dialog has deleted itself on close.
    progress_ = progress;
  }
  // Connected before RunPhoneJob, so the connection is copied back before job_ is cleared.
  connect(started, &PhoneJob::finished, this, [this, connection] { connection_ = *connection; });
  RunPhoneJob(std::move(job));
}

void TQuorelSMS::LoadPicture() {
  QImage picture(QString::fromStdString(picture_.picturePath));
  // A null image means the file could not be read.
  if (picture.isNull()) {
    // Not a picture we can read: the Tamil lines stay in use and nothing is sent from it.
    ui::ShowMessage({kSmsTitle, "Cannot read the picture " + picture_.picturePath, ui::MessageIcon::kWarning},
                    this);
    picture_.pictureMode = false;
    return;
  }
  preview_->ShowPicture(picture);
  // Disabled lines also make KeyPadClick drop its target, so the key pad cannot change the text
  // behind the picture.
  for (auto* line : lines_) line->setEnabled(false);
  includePicture_->setChecked(true);
}

}  // namespace tavel::sms
