// The SMTP mailer's window: To, Cc, Bcc, Subject and the body in the engine's 8-bit
// encoding, ".tav" files, the setup dialog, and sending on a worker thread.
#pragma once

#include <QMainWindow>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "smtpmailer/core/command_line.h"
#include "smtpmailer/core/subject_conversion.h"
#include "smtpmailer/net/smtp_transport.h"
#include "smtpmailer/ui/mailer_logic.h"
#include "smtpmailer/ui/password_store.h"

class QLabel;
class QLineEdit;
class QTextEdit;
class QToolButton;

namespace tavel::ui {
class EngineLink;
class EngineNotice;
class WindowProgram;
}  // namespace tavel::ui

namespace tavel::smtpmailer {

// The Tamil words on the toolbar, in Tavel bytes.
inline constexpr char kSendWord[] = "\x81\xF1\xBF\xBD";
inline constexpr char kSetupWord[] = "\x81\x80\xC0\xBF\xBD";
inline constexpr char kMailerWindowClass[] = "TMailer";

// What the mailer window needs from outside; each has a real default, tests replace them.
struct MailerServices {
  std::function<void(const SmtpServer&, const PreparedMail&, const SmtpEventSink&)> transport = SendMail;
  std::shared_ptr<ControlPanel> panel;            // null: the control panel over the bus
  std::filesystem::path subjectWorkFile;          // empty: the temporary folder's
  std::shared_ptr<PasswordStore> passwords;       // null: the desktop's secret store
  // Asks for a password: nothing when cancelled; `remember` when it is to be kept.
  std::function<std::optional<std::string>(const SenderSettings&, bool canRemember, bool& remember)> askPassword;
  // Asks for a file name: empty when cancelled.
  std::function<QString(bool save, const QString& folder, const QString& name)> chooseFile;
};

// The mailer types through the control panel's engine: starts the panel when it is not
// running (the kit's not-installed question when it is missing).
void StartControlPanelIfMissing(QWidget* parent = nullptr);

// Waits up to `timeout` for the sends of closed windows to end (they were asked to stop),
// so that the program does not exit under a worker. False when one is still running.
bool WaitForSendsToEnd(std::chrono::milliseconds timeout);

class TMailer : public QMainWindow {
  Q_OBJECT
 public:
  using Services = MailerServices;

  // `engine` may be unbound; `commandLine` is the text after the program's name.
  TMailer(ui::WindowProgram& program, ui::EngineLink& engine, std::string commandLine,
          Services services = {}, QWidget* parent = nullptr);
  ~TMailer() override;

  MailerLogic& logic() { return logic_; }
  MailFields Fields() const;
  void SetFields(const MailFields& fields);

  // Commands.
  void sbSendClick();
  void sbSetupClick();
  void SaveClick(bool saveAs);
  void OpenClick();
  void OpenFile(const QString& name);
  void ClearClick();
  void ExitClick();
  // Ends the send under way (also on Escape); the window says so on the status bar.
  void StopClick();
  // The engine's notification of a new encoding.
  void EncodingChanged(int charSet);

 signals:
  // Each status text as it is shown, and the end of a send (for the program's users and tests).
  void statusShown(const QString& text);
  void sendFinished(bool sent);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Channel;
  void BuildMenus();
  void BuildToolBar();
  QWidget* BuildFields();
  void ApplyEncodingDisplay();
  void ApplyCommandLine();
  void UpdateCaption();
  void SetStatus(const std::string& text);
  bool Modified() const;
  void ClearModified();
  // The "save the changes?" question before the fields are given up.
  void OfferSave();
  SenderSettings ReloadSender() const;
  void SubjectConverted(const SubjectConversion& subject);
  void OnSmtpEvent(const SmtpEvent& event);
  void EndSend();
  QWidget* FocusedEditor() const;

  ui::WindowProgram& program_;
  ui::EngineLink& engine_;
  Services services_;
  MailerLogic logic_;
  std::string commandLine_;
  bool shownOnce_ = false;
  std::unique_ptr<ui::EngineNotice> notice_;
  std::shared_ptr<Channel> channel_;
  SenderSettings sendingAs_;
  bool usedRememberedPassword_ = false;

  QLineEdit* to_ = nullptr;
  QLineEdit* cc_ = nullptr;
  QLineEdit* bcc_ = nullptr;
  QLineEdit* subject_ = nullptr;
  QTextEdit* body_ = nullptr;
  QToolButton* send_ = nullptr;
  QAction* sendAction_ = nullptr;
  QAction* stopAction_ = nullptr;
  std::shared_ptr<std::atomic<bool>> cancel_;
  QLabel* status_ = nullptr;
  QLabel* charSet_ = nullptr;
};

}  // namespace tavel::smtpmailer
