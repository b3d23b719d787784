/*
 * Runs the mailer's main window. It builds the address, subject and body fields with menus and a
 * toolbar, converts the subject and body between shown text and the bytes of the current 8-bit
 * encoding, and reads and writes .tav files. On the GUI thread, a send checks the recipient and
 * the sender and gets a password from the store or the user. It then hands a copy of the fields to
 * a detached worker. The worker converts the subject through the control panel, runs the
 * transport, and reports back through a shared Channel whose calls run on the window's thread in
 * order. MailerLogic holds the send state, the current file and the status history that these
 * methods consult.
 */
#include "smtpmailer/ui/mailer_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMetaObject>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/bus/bus.h"
#include "platform/registry/registry.h"
#include "smtpmailer/panel/bus_control_panel.h"
#include "smtpmailer/settings/sender_store.h"
#include "smtpmailer/ui/password_dialog.h"
#include "smtpmailer/ui/setup_form.h"
#include "ui/about_box.h"
#include "ui/companion.h"
#include "ui/core/tamil_text.h"
#include "ui/desktop.h"
#include "ui/engine_binding.h"
#include "ui/messages.h"
#include "ui/text8.h"
#include "ui/window_program.h"

namespace tavel::smtpmailer {

// The worker's way back to the window: events are posted only while the window lives.
struct TMailer::Channel {
  // Guards window. Post and the destructor both take it, so a worker never queues a call while the
  // window is being cleared.
  std::mutex mutex;
  // Set by the constructor and cleared by the destructor. Workers hold the Channel through
  // shared_ptr, so it outlives the window.
  TMailer* window = nullptr;

  // Runs `call` on the window's thread, in the order posted.
  template <typename F>
  void Post(F call) {
    std::lock_guard lock(mutex);
    // Once the window is gone, worker events are dropped here.
    if (window == nullptr) return;
    // QueuedConnection puts the call on the window's event loop even when it is posted from the
    // window's own thread. Qt discards a queued call whose context object has been deleted, so
    // calls queued just before destruction do not run either.
    QMetaObject::invokeMethod(window, [w = window, call = std::move(call)] { call(*w); }, Qt::QueuedConnection);
  }
};

namespace {

// Built from pointer and length, so the title need not be null-terminated.
QString Title() { return QString::fromLatin1(kProgramTitle.data(), static_cast<int>(kProgramTitle.size())); }
std::string TitleText() { return std::string(kProgramTitle); }

// The message's lines end in CR LF; the body shows them as lines.
std::string ToShownLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Drops a CR only when an LF follows: "a\r\nb" becomes "a\nb", while a lone CR, as in "a\rb",
    // stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}
std::string ToMessageLines(std::string_view text) {
  std::string out;
  // Reserves room for one added CR per 32 bytes; more line breaks than that just cause a
  // reallocation.
  out.reserve(text.size() + text.size() / 32);
  for (const char c : text) {
    // Each LF gains a CR before it: "a\nb" becomes "a\r\nb".
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A field whose text has no 8-bit form yields an empty string rather than an error.
std::string FieldBytes(const QLineEdit* field) { return ui::QStringToEightBit(field->text()).value_or(""); }

}  // namespace

namespace {

// The send workers still running, for the program's exit.
struct RunningSends {
  std::mutex mutex;
  std::condition_variable ended;
  // Raised on the GUI thread before each worker starts, and lowered by the worker as its last
  // step, always under mutex.
  int count = 0;
};
RunningSends& Sends() {
  static RunningSends sends;
  return sends;
}

}  // namespace

bool WaitForSendsToEnd(std::chrono::milliseconds timeout) {
  std::unique_lock lock(Sends().mutex);
  // The predicate guards against spurious wakeups and returns true at once when no send is
  // running. False means the timeout passed while count was still above zero.
  return Sends().ended.wait_for(lock, timeout, [] { return Sends().count == 0; });
}

void StartControlPanelIfMissing(QWidget* parent) {
  // An existing window of the control panel's class counts as running, and nothing is started
  // then.
  if (platform::FindWindow(kControlPanelClass)) return;
  ui::StartCompanion("tavel", {}, "Quorel Tavel not installed", parent);
}

TMailer::TMailer(ui::WindowProgram& program, ui::EngineLink& engine, std::string commandLine, Services services,
                 QWidget* parent)
    : QMainWindow(parent),
      program_(program),
      engine_(engine),
      services_(std::move(services)),
      logic_(program.settings().CharSet),
      commandLine_(std::move(commandLine)),
      channel_(std::make_shared<Channel>()) {
  // Set first, so the channel points at the window from the start.
  channel_->window = this;
  // Each service the caller left empty gets its default here, so later code uses panel,
  // subjectWorkFile and passwords without null checks.
  if (!services_.panel) services_.panel = std::make_shared<BusControlPanel>();
  if (services_.subjectWorkFile.empty()) services_.subjectWorkFile = DefaultSubjectWorkFile();
  if (!services_.passwords) services_.passwords = DesktopPasswordStore();

  setObjectName(kMailerWindowClass);
  setWindowTitle(Title());
  resize(703, 515);
  BuildMenus();
  BuildToolBar();
  setCentralWidget(BuildFields());

  auto* bar = statusBar();
  bar->setObjectName("StatusBar");
  status_ = new QLabel(bar);
  status_->setObjectName("StatusPanel0");
  charSet_ = new QLabel(bar);
  charSet_->setObjectName("StatusPanel1");
  charSet_->setMinimumWidth(180);
  bar->addWidget(status_, 1);
  bar->addPermanentWidget(charSet_);
  // Needs the status label and the fields built above, so it comes after them.
  ApplyEncodingDisplay();
  UpdateCaption();

  // The engine tells the suite's mail windows when its encoding changes.
  auto listening = ui::EngineNotice::Listen(kMailerWindowClass, [this](int field) {
    // Only notices with bit 2 set in field are acted on.
    if ((field & 2) == 0) return;
    // When Encoding gives nothing, the current encoding stays.
    if (auto charSet = engine_.Encoding()) EncodingChanged(*charSet);
  });
  // If listening fails, notice_ stays null and the window gets no encoding notices.
  if (listening) notice_ = std::move(*listening);
}

TMailer::~TMailer() {
  // Taking the channel's lock waits out any Post in progress. After this, workers still running
  // post nothing.
  std::lock_guard lock(channel_->mutex);
  channel_->window = nullptr;
}

QWidget* TMailer::BuildFields() {
  auto* panel = new QWidget(this);
  auto* grid = new QGridLayout;
  // Appends a captioned field as a new row. rowCount grows with each call, so the rows follow the
  // call order.
  auto row = [&](QLineEdit*& field, const char* name, const QString& label) {
    field = new QLineEdit(panel);
    field->setObjectName(name);
    auto* caption = new QLabel(label, panel);
    caption->setBuddy(field);
    const int r = grid->rowCount();
    grid->addWidget(caption, r, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(field, r, 1);
  };
  row(to_, "To", tr("To :"));
  row(cc_, "Cc", tr("Cc :"));
  row(bcc_, "Bcc", tr("Bcc :"));
  row(subject_, "Subject", tr("Subject :"));
  QFont bold = to_->font();
  bold.setBold(true);
  // Only the three address fields are bold; subject and body get the encoding's font in
  // ApplyEncodingDisplay.
  for (QLineEdit* f : {to_, cc_, bcc_}) f->setFont(bold);
  body_ = new QTextEdit(panel);
  body_->setObjectName("Memo1");
  body_->setAcceptRichText(false);
  body_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab leaves the body instead of inserting a tab character.
  body_->setTabChangesFocus(true);
  auto* layout = new QVBoxLayout(panel);
  layout->addLayout(grid);
  layout->addWidget(body_, 1);
  // Tab runs To, Cc, Bcc, Subject, then the body.
  setTabOrder(to_, cc_);
  setTabOrder(cc_, bcc_);
  setTabOrder(bcc_, subject_);
  setTabOrder(subject_, body_);
  return panel;
}

void TMailer::BuildToolBar() {
  auto* tools = addToolBar(tr("Tools"));
  tools->setObjectName("ToolBar");
  tools->setMovable(false);
  // The caption comes from ui::Caption applied to the word's bytes. hint serves as both tooltip
  // and status-bar text.
  auto button = [&](QToolButton*& b, const char* name, const char* word, const QString& hint) {
    b = new QToolButton(tools);
    b->setObjectName(name);
    b->setText(QString::fromStdString(ui::Caption(word)));
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setFocusPolicy(Qt::TabFocus);
    tools->addWidget(b);
  };
  // The setup button needs no member; only send_ is toggled around a send.
  QToolButton* setup = nullptr;
  button(send_, "sbSend", kSendWord, tr("Send"));
  button(setup, "sbSetup", kSetupWord, tr("Setup"));
  connect(send_, &QToolButton::clicked, this, &TMailer::sbSendClick);
  connect(setup, &QToolButton::clicked, this, &TMailer::sbSetupClick);
}

void TMailer::BuildMenus() {
  auto item = [this](QMenu* menu, const QString& text, const char* name, auto handler,
                     QKeySequence keys = {}) {
    auto* a = menu->addAction(text);
    a->setObjectName(name);
    if (!keys.isEmpty()) a->setShortcut(keys);
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  QMenu* file = menuBar()->addMenu(tr("&File"));
  sendAction_ = item(file, tr("S&end"), "mnuSend", [this] { sbSendClick(); });
  // Escape reaches StopClick only while this action is enabled.
  stopAction_ = item(file, tr("S&top Sending"), "mnuStop", [this] { StopClick(); }, QKeySequence(Qt::Key_Escape));
  // Enabled by sbSendClick when a send starts, and disabled again by EndSend.
  stopAction_->setEnabled(false);
  file->addSeparator();
  item(file, tr("&Open"), "mnuOpen", [this] { OpenClick(); });
  item(file, tr("&Save"), "mnuSave", [this] { SaveClick(false); });
  item(file, tr("Save &As"), "mnuSaveAs", [this] { SaveClick(true); });
  item(file, tr("&Clear"), "mnuClear", [this] { ClearClick(); });
  file->addSeparator();
  item(file, tr("E&xit"), "mnuExit", [this] { ExitClick(); });

  // Each item acts on whichever field has the focus.
  auto onEditor = [this](auto onLine, auto onBody) {
    return [this, onLine, onBody] {
      // When none of the five fields has focus, w is null, neither cast matches, and the item does
      // nothing.
      QWidget* w = FocusedEditor();
      if (auto* line = qobject_cast<QLineEdit*>(w)) onLine(line);
      if (auto* body = qobject_cast<QTextEdit*>(w)) onBody(body);
    };
  };
  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  item(edit, tr("&Undo"), "mnuUndo", onEditor([](QLineEdit* l) { l->undo(); }, [](QTextEdit* t) { t->undo(); }),
       QKeySequence(tr("Ctrl+Z")));
  edit->addSeparator();
  item(edit, tr("&Cut"), "mnuCut", onEditor([](QLineEdit* l) { l->cut(); }, [](QTextEdit* t) { t->cut(); }),
       QKeySequence(tr("Ctrl+X")));
  item(edit, tr("C&opy"), "mnuCopy", onEditor([](QLineEdit* l) { l->copy(); }, [](QTextEdit* t) { t->copy(); }),
       QKeySequence(tr("Ctrl+C")));
  item(edit, tr("&Paste"), "mnuPaste",
       onEditor([](QLineEdit* l) { l->paste(); }, [](QTextEdit* t) { t->paste(); }), QKeySequence(tr("Ctrl+V")));
  item(edit, tr("&Delete"), "mnuDelete",
       onEditor([](QLineEdit* l) { l->del(); }, [](QTextEdit* t) { t->textCursor().removeSelectedText(); }),
       QKeySequence(QKeySequence::Delete));
  edit->addSeparator();
  item(edit, tr("&Select All"), "mnuSelectAll",
       onEditor([](QLineEdit* l) { l->selectAll(); }, [](QTextEdit* t) { t->selectAll(); }),
       QKeySequence(tr("Ctrl+A")));
  // The fields handle these keys themselves; the shortcuts are shown in the menu only.
  for (QAction* a : edit->actions()) a->setShortcutContext(Qt::WidgetShortcut);

  QMenu* setup = menuBar()->addMenu(tr("&Setup"));
  item(setup, tr("&Options"), "mnuOptions", [this] { sbSetupClick(); });

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  // The result of open is ignored, so a guide that cannot be opened fails silently.
  item(help, tr("&Quick Start Guide"), "mnuQuickStart", [] { (void)ui::CurrentDesktop().open("qsg_mailer.htm"); });
  help->addSeparator();
  item(help, tr("&About Quorel Mailer"), "mnuAbout", [this] {
    ui::AboutBox box({tr("About Quorel Mailer"), tr("Quorel Mailer"),
                      ui::Utf8ToTamil("தமிழ் மின்னஞ்சல்", 1).value_or(""), true},
                     this);
    box.exec();
  });
}

QWidget* TMailer::FocusedEditor() const {
  // Compares against the application's focus widget, so any other focused widget gives null.
  QWidget* focused = QApplication::focusWidget();
  for (QWidget* w : {static_cast<QWidget*>(body_), static_cast<QWidget*>(to_), static_cast<QWidget*>(cc_),
                     static_cast<QWidget*>(bcc_), static_cast<QWidget*>(subject_)}) {
    if (w == focused) return w;
  }
  return nullptr;
}

MailFields TMailer::Fields() const {
  MailFields f;
  f.to = FieldBytes(to_);
  f.cc = FieldBytes(cc_);
  f.bcc = FieldBytes(bcc_);
  // Address fields are taken as raw 8-bit text, while subject and body go through the current
  // encoding. The body also gets CR LF line ends.
  f.subject = ui::EncodedText(subject_, logic_.encoding());
  f.body = ToMessageLines(ui::EncodedText(body_, logic_.encoding()));
  return f;
}

void TMailer::SetFields(const MailFields& fields) {
  to_->setText(ui::EightBitToQString(fields.to));
  cc_->setText(ui::EightBitToQString(fields.cc));
  bcc_->setText(ui::EightBitToQString(fields.bcc));
  ui::SetEncodedText(subject_, fields.subject, logic_.encoding());
  // The reverse of Fields: CR LF in the body turns back into plain line breaks before display.
  ui::SetEncodedText(body_, ToShownLines(fields.body), logic_.encoding());
}

void TMailer::ApplyEncodingDisplay() {
  charSet_->setText(QString::fromStdString(EncodingStatusText(logic_.encodingCode())));
  // Both take a size-10 font for the current encoding; the address fields keep their bold font.
  subject_->setFont(ui::FontForEncoding(logic_.encoding(), 10));
  body_->setFont(ui::FontForEncoding(logic_.encoding(), 10));
}

void TMailer::EncodingChanged(int charSet) {
  // The typed bytes stay; only how they are shown changes.
  const bool modified = Modified();
  // The flag is read before rewriting because setting the text changes it. The bytes are read
  // under the old encoding and written back under the new one, so the same bytes now show as other
  // characters.
  const std::string subject = ui::EncodedText(subject_, logic_.encoding());
  const std::string body = ui::EncodedText(body_, logic_.encoding());
  logic_.SetEncoding(charSet);
  ui::SetEncodedText(subject_, subject, logic_.encoding());
  ui::SetEncodedText(body_, body, logic_.encoding());
  subject_->setModified(modified);
  body_->document()->setModified(modified);
  // Comes after SetEncoding, so the status text and fonts use the new code.
  ApplyEncodingDisplay();
}

void TMailer::UpdateCaption() { setWindowTitle(QString::fromStdString(logic_.caption())); }

void TMailer::SetStatus(const std::string& text) {
  logic_.ShowStatus(text);
  // logic_ keeps the whole history, while the label shows only the latest text, and statusShown
  // carries that text to listeners.
  status_->setText(QString::fromStdString(text));
  emit statusShown(status_->text());
}

void TMailer::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The command line is applied on the first show only, so its error boxes appear over a visible
  // window and later shows do nothing.
  if (shownOnce_) return;
  shownOnce_ = true;
  ApplyCommandLine();
}

void TMailer::ApplyCommandLine() {
  // The current fields are the base that the command line's values are applied to.
  const CommandLineResult applied = smtpmailer::ApplyCommandLine(commandLine_, Fields());
  // Cleared so it cannot be applied a second time.
  commandLine_.clear();
  SetFields(applied.fields);
  // Fields filled from the command line do not count as unsaved changes.
  ClearModified();
  // A locked To stays read-only until a send's reaction unlocks it.
  if (applied.toReadOnly) {
    logic_.LockTo();
    to_->setReadOnly(true);
  }
  if (!applied.currentFile.empty()) logic_.SetCurrentFile(applied.currentFile);
  UpdateCaption();
  if (applied.focusBody) body_->setFocus();
  // Each error gets its own box, after the fields are set.
  for (const std::string& error : applied.errors) ui::ShowError(TitleText(), error, this);
}

SenderSettings TMailer::ReloadSender() const {
  // Reads anew on each call, so settings saved by the setup dialog apply to the next send.
  const auto user = registry::Registry::Open(registry::Root::CurrentUser);
  const auto machine = registry::Registry::Open(registry::Root::LocalMachine);
  return LoadSenderSettings(user, machine, SuiteSettingsFallback(program_.settings()));
}

void TMailer::sbSetupClick() {
  TSetupForm form(ReloadSender(), logic_.encoding(), [](const SenderSettings& entered) {
    auto user = registry::Registry::Open(registry::Root::CurrentUser);
    // Entered settings are saved under the current user only.
    return SaveSenderSettings(user, entered);
  }, this);
  form.exec();
}

void TMailer::sbSendClick() {
  // A second click while a send runs is ignored.
  if (logic_.sending()) return;
  SenderSettings sender = ReloadSender();
  switch (CheckSend(FieldBytes(to_), sender)) {
    case SendCheck::NoRecipient:
      ui::ShowMessage({TitleText(), std::string(kNoRecipient)}, this);
      return;
    case SendCheck::SenderInvalid:
      ui::ShowMessage({std::string(kSenderInvalidTitle), std::string(kSenderInvalid)}, this);
      // After the notice, the setup dialog opens so the sender can be fixed; the send does not
      // resume afterwards.
      sbSetupClick();
      return;
    case SendCheck::Go:
      break;
  }
  auto port = SmtpPort(sender.port);
  // A port that fails to parse stops the send before any status or password prompt.
  if (!port) {
    ui::ShowError(TitleText(), port.error().message, this);
    return;
  }

  SetStatus(std::string(kConvertingSubject));
  SmtpServer server;
  server.host = sender.smtpServer;
  server.port = *port;
  server.user = sender.user;
  // Reset for each send, so OnSmtpEvent forgets a password only when this send used a remembered
  // one.
  usedRememberedPassword_ = false;
  if (!server.user.empty()) {
    // The store key uses kDefaultSmtpServer when no host is set. OnSmtpEvent builds the same key
    // when forgetting.
    const std::string serverName = server.host.empty() ? std::string(kDefaultSmtpServer) : server.host;
    const bool canRemember = services_.passwords->Available();
    // The store is consulted only when it is available; otherwise the user is asked straight away.
    if (auto remembered = canRemember ? services_.passwords->Lookup(serverName, server.user) : std::nullopt) {
      server.password = std::move(*remembered);
      usedRememberedPassword_ = true;
    } else {
      bool remember = false;
      std::optional<std::string> typed;
      // When the services supply askPassword, it replaces the dialog.
      if (services_.askPassword) {
        typed = services_.askPassword(sender, canRemember, remember);
      } else {
        TPasswordForm ask(QString::fromStdString(server.user), QString::fromStdString(serverName), canRemember,
                          this);
        if (ask.exec() == QDialog::Accepted) {
          typed = ask.TakePassword();
          remember = ask.remember();
        }
      }
      // A cancelled prompt ends here, before SendStarted, so only the status needs clearing.
      if (!typed) {
        SetStatus("");
        return;
      }
      server.password = std::move(*typed);
      // A failed remember is reported, but the send goes on with the typed password.
      if (remember && canRemember) {
        if (auto kept = services_.passwords->Remember(serverName, server.user, server.password); !kept) {
          ui::ShowError(TitleText(), "The password could not be remembered: " + kept.error().message, this);
        }
      }
    }
  }

  // Kept for OnSmtpEvent, which needs afterSending and the server key after sender is moved into
  // the worker.
  sendingAs_ = sender;
  logic_.SendStarted();
  send_->setEnabled(false);
  sendAction_->setEnabled(false);
  stopAction_->setEnabled(true);
  // A new flag for each send, so a stop meant for an earlier worker cannot cancel this one. The
  // worker and server.cancelled share it.
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  server.cancelled = [cancel = cancel_] { return cancel->load(); };
  // Undone by EndSend when the final event arrives.
  QApplication::setOverrideCursor(Qt::BusyCursor);

  // The control panel and the server are asked on a worker, so the window never waits
  // for either; what they answer comes back in order through the channel.
  {
    std::lock_guard lock(Sends().mutex);
    // Counted before the thread starts, so WaitForSendsToEnd cannot miss a worker that has not yet
    // run.
    ++Sends().count;
  }
  // Everything the worker needs is copied into the lambda, and the fields are read here on the GUI
  // thread. The worker reaches the window only through channel.
  std::thread([channel = channel_, cancel = cancel_, panel = services_.panel, workFile = services_.subjectWorkFile,
               transport = services_.transport, code = static_cast<uint32_t>(logic_.encodingCode()),
               fields = Fields(), sender = std::move(sender), server = std::move(server)]() mutable {
    // An empty subject has nothing to romanise and is left out of the message.
    if (!fields.subject.empty()) {
      SubjectConversion subject = ConvertSubject(*panel, workFile, fields.subject, code);
      // The message takes whatever subject ConvertSubject returned; SubjectConverted updates the
      // shown field separately.
      fields.subject = subject.subject;
      channel->Post([subject = std::move(subject)](TMailer& w) { w.SubjectConverted(subject); });
    }
    // A stop pressed during subject conversion ends the send here with kSendCancelled, the text
    // that OnSmtpEvent and MailerLogic treat as a cancel.
    if (*cancel) {
      channel->Post([](TMailer& w) { w.OnSmtpEvent({SmtpEventKind::Failure, std::string(kSendCancelled)}); });
    } else {
      channel->Post([](TMailer& w) { w.OnSmtpEvent({SmtpEventKind::Status, std::string(kConnecting)}); });
      const PreparedMail mail = PrepareMail(fields, sender);
      // The transport blocks this worker, not the window, and each of its events is queued in
      // order.
      transport(server, mail, [&channel](const SmtpEvent& event) {
        channel->Post([event](TMailer& w) { w.OnSmtpEvent(event); });
      });
    }
    // The password is wiped before the count drops, so the wipe is done by the time
    // WaitForSendsToEnd returns true.
    WipePassword(server.password);
    std::lock_guard lock(Sends().mutex);
    --Sends().count;
    // Wakes every waiter, and each one rechecks count.
    Sends().ended.notify_all();
  }).detach();
}

void TMailer::SubjectConverted(const SubjectConversion& subject) {
  if (subject.converted) {
    // The flag is restored because the conversion is not the user's edit.
    const bool modified = subject_->isModified();
    ui::SetEncodedText(subject_, subject.subject, logic_.encoding());
    subject_->setModified(modified);
  } else {
    // A failed conversion shows its message, and the send goes on.
    ui::ShowMessage({TitleText(), subject.message}, this);
  }
}

void TMailer::OnSmtpEvent(const SmtpEvent& event) {
  // Events after the send ended, such as late ones from a stopped worker, are dropped.
  if (!logic_.sending()) return;
  const EventReaction reaction = logic_.OnEvent(event, sendingAs_.afterSending);
  if (!reaction.status.empty()) {
    // Set on the label directly, because logic_.OnEvent already recorded the status and SetStatus
    // would record it twice.
    status_->setText(QString::fromStdString(reaction.status));
    emit statusShown(status_->text());
  }
  if (!reaction.finished) return;
  const bool sent = event.kind == SmtpEventKind::Success;
  if (reaction.unlockTo) to_->setReadOnly(false);
  // A cancel is recognised only by its text, the same text the worker and MailerLogic use.
  const bool cancelled = event.kind == SmtpEventKind::Failure && event.text == kSendCancelled;
  if (!sent && !cancelled && usedRememberedPassword_) {
    // A remembered password that did not get the mail through is asked for again next time.
    const std::string serverName = sendingAs_.smtpServer.empty() ? std::string(kDefaultSmtpServer)
                                                                 : sendingAs_.smtpServer;
    services_.passwords->Forget(serverName, sendingAs_.user);
  }
  // Runs before the box, so the buttons and cursor are restored while the box is open.
  EndSend();
  if (!reaction.box.empty()) ui::ShowMessage({TitleText(), reaction.box}, this);
  emit sendFinished(sent);
  // Closing after success goes through closeEvent, which offers to save first.
  if (sent && sendingAs_.afterSending == AfterSending::CloseMailer) ExitClick();
}

void TMailer::StopClick() {
  // Only raises the flag. The worker checks it before the transport, and the transport checks it
  // through server.cancelled. The send ends when its final event arrives.
  if (logic_.sending() && cancel_) *cancel_ = true;
}

void TMailer::EndSend() {
  send_->setEnabled(true);
  sendAction_->setEnabled(true);
  stopAction_->setEnabled(false);
  // Pairs with the setOverrideCursor of the send. Each send reaches its end once, so the cursor
  // stack stays balanced.
  QApplication::restoreOverrideCursor();
}

bool TMailer::Modified() const {
  // The body is tracked through its document, and the line fields by their own flags.
  return to_->isModified() || cc_->isModified() || bcc_->isModified() || subject_->isModified() ||
         body_->document()->isModified();
}

void TMailer::ClearModified() {
  for (QLineEdit* f : {to_, cc_, bcc_, subject_}) f->setModified(false);
  body_->document()->setModified(false);
}

void TMailer::OfferSave() {
  // Asks nothing when nothing changed. Yes saves, and any other answer discards. There is no
  // cancel, so the caller always goes on.
  if (!Modified()) return;
  const auto answer = ui::ShowMessage(
      {TitleText(), "Do you want to save the changes?", ui::MessageIcon::kQuestion, ui::MessageButtons::kYesNo},
      this);
  if (answer == ui::MessageAnswer::kYes) SaveClick(false);
}

void TMailer::SaveClick(bool saveAs) {
  // A name is asked for a new message or for Save As.
  if (logic_.SaveAsksForName(saveAs)) {
    const QString folder = QString::fromStdString(program_.settings().DocumentsFolder);
    const QString preset = QString::fromStdString(logic_.SaveDialogName());
    QString chosen;
    // When the services supply chooseFile, it replaces the dialog.
    if (services_.chooseFile) {
      chosen = services_.chooseFile(true, folder, preset);
    } else {
      QFileDialog dialog(this, tr("Save Tavel"), folder, tr("Tavel Emails (*.tav)"));
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setDefaultSuffix("tav");
      if (!preset.isEmpty()) dialog.selectFile(preset);
      // Checking selectedFiles keeps chosen empty when nothing was picked.
      if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) chosen = dialog.selectedFiles().front();
    }
    // An empty choice leaves the current file unchanged.
    if (!chosen.isEmpty()) logic_.SetCurrentFile(chosen.toStdString());
  }
  // A cancelled dialog still saves, to the current file.
  if (auto written = WriteTavFile(logic_.currentFile(), Fields()); !written) {
    ui::ShowError(TitleText(), written.error().message, this);
    return;
  }
  // Only after a successful write are the flags cleared and the caption updated to the new name.
  ClearModified();
  UpdateCaption();
}

void TMailer::OpenClick() {
  const QString folder = QString::fromStdString(program_.settings().DocumentsFolder);
  QString chosen;
  if (services_.chooseFile) {
    chosen = services_.chooseFile(false, folder, QString());
  } else {
    chosen = QFileDialog::getOpenFileName(this, tr("Open"), folder, tr("Tavel Emails (*.tav)"));
  }
  // A cancelled choice leaves everything as it is.
  if (!chosen.isEmpty()) OpenFile(chosen);
}

void TMailer::OpenFile(const QString& name) {
  const std::string fileName = name.toStdString();
  auto opened = ReadTavFile(fileName);
  // An unreadable file is reported with its error; the fields and the current file stay untouched.
  if (!opened) {
    ui::ShowMessage({TitleText(), opened.error().message, ui::MessageIcon::kError}, this);
    return;
  }
  MailFields fields = Fields();
  // Only entries present in the file replace fields: a file with just To and Subject keeps the
  // typed Cc, Bcc and body.
  if (opened->to) fields.to = *opened->to;
  if (opened->cc) fields.cc = *opened->cc;
  if (opened->bcc) fields.bcc = *opened->bcc;
  if (opened->subject) fields.subject = *opened->subject;
  if (opened->body) fields.body = *opened->body;
  SetFields(fields);
  ClearModified();
  // The current file is stored unquoted, while ReadTavFile was given the name as passed.
  logic_.SetCurrentFile(UnquoteFileName(fileName));
  UpdateCaption();
}

void TMailer::ClearClick() {
  // Offered before clearing, so the changes can be saved first.
  OfferSave();
  // An empty MailFields empties all five fields.
  SetFields({});
  ClearModified();
  to_->setFocus();
}

void TMailer::ExitClick() { close(); }

void TMailer::closeEvent(QCloseEvent* event) {
  OfferSave();
  // A send under way ends with the window rather than running on unseen.
  StopClick();
  // Always accepted; the save question has no cancel, so closing is never stopped here.
  event->accept();
}

}  // namespace tavel::smtpmailer
