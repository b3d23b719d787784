// The SMS console's main window: three Tamil lines drawn as a picture message on a phone
// preview, the key pad, the English part, recipients, and sending through the phone.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>

#include "sms/phone/phone_link.h"
#include "sms/phone/phone_session.h"
#include "sms/picture/console_text.h"
#include "sms/picture/keypad.h"
#include "sms/ui/console_logic.h"
#include "sms/ui/send_progress.h"
#include "ui/core/engine_link.h"

class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace tavel::ui {
class ComposerInput;
class WindowProgram;
}  // namespace tavel::ui

namespace tavel::sms {

class PhoneJob;
class PhonePreview;

inline constexpr char kSmsTitle[] = "Quorel Tamil SMS Console";
// The Tamil word on the Send button, in Tavel bytes.
inline constexpr char kSendWord[] = "\x81\xF1\xBF\xBD";

// The console's about box.
QDialog* MakeAboutBox(QWidget* parent);

// Makes the phone link a phone operation talks through (a new one per operation).
using PhoneLinkFactory = std::function<std::unique_ptr<PhoneLink>()>;

class TQuorelSMS : public QMainWindow {
  Q_OBJECT
 public:
  // `engine` is bound by the program (or left unbound); `arguments` are the program's
  // arguments after its name ("-p<picture>").
  TQuorelSMS(ui::WindowProgram& program, ui::EngineLink& engine, const QStringList& arguments = {},
             QWidget* parent = nullptr);
  ~TQuorelSMS() override;

  void SetPhoneLinkFactory(PhoneLinkFactory factory) { linkFactory_ = std::move(factory); }

  ConsoleLogic& logic() { return logic_; }
  const PhonePreview& preview() const { return *preview_; }
  QLineEdit* tamilLine(int line) const { return lines_[line]; }
  bool pictureMode() const { return picture_.pictureMode; }
  const std::filesystem::path& tempPicturePath() const { return tempPicturePath_; }
  std::filesystem::path draftsPath() const;
  std::filesystem::path outboxPath() const;
  QString statusText() const;
  PhoneJob* runningJob() const;
  // The progress window of the last Send (null before the first).
  SendProgress* sendProgress() const { return progress_; }

  // Commands.
  void sbNewClick();
  void sbSaveClick();
  void sbTamil2RomanClick();
  void sbCheckConnectionClick();
  void btnSendClick();
  void sbAddRecipientClick();
  // Adds an entry to the recipient list as typed (empty ones are ignored).
  void AddRecipient(const QString& entry);
  void sbRemoveRecipientClick();
  void sbShowAddressBookClick();
  void ClearTamil();
  void ClearEnglish();
  void CopyPicture();
  void KeyPadClick(int button);
  void SetLineAlignment(int line, Alignment alignment);
  void OpenFolder(const std::filesystem::path& folder);
  void ConnectionSettingsClick();
  // Takes a saved message back into the window (a message list's double click).
  void LoadRecord(const MESGREC& record);

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* BuildTamilPart();
  QWidget* BuildKeyPad();
  QWidget* BuildMessagePart();
  void BuildMenus();
  void SetStatus(const QString& text);
  void RenderLine(int line);
  void UpdateSendEnabled();
  OutgoingRecord Record() const;
  void SaveInto(const std::filesystem::path& folder);
  void RunPhoneJob(std::unique_ptr<PhoneJob> job);
  void LoadPicture();
  std::unique_ptr<PhoneLink> MakeLink() const;

  ui::WindowProgram& program_;
  ui::EngineLink& engine_;
  ConsoleLogic logic_;
  PictureArgument picture_;
  Connection connection_;
  std::filesystem::path tempPicturePath_;
  InProgramKeyPadComposer keyPadComposer_;
  KeyPad keyPad_{keyPadComposer_};
  ui::ComposerInput* composer_ = nullptr;
  PhoneLinkFactory linkFactory_;

  PhonePreview* preview_ = nullptr;
  std::array<QLineEdit*, kTamilLines> lines_{};
  std::array<QToolButton*, kTamilLines> alignButtons_{};
  QPlainTextEdit* english_ = nullptr;
  QCheckBox* includePicture_ = nullptr;
  QCheckBox* includeText_ = nullptr;
  QCheckBox* includeSignature_ = nullptr;
  QListWidget* recipients_ = nullptr;
  QToolButton* removeRecipient_ = nullptr;
  QPushButton* send_ = nullptr;
  QAction* copyPicture_ = nullptr;
  QLabel* status_ = nullptr;
  PhoneJob* job_ = nullptr;
  QPointer<SendProgress> progress_;
};

}  // namespace tavel::sms
