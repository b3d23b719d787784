// The sender's details and the mail server: the mailer's setup dialog.
#pragma once

#include <QDialog>

#include <functional>

#include "smtpmailer/core/sender_settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tavel::smtpmailer {

inline constexpr char kSetupCaption[] = "Quorel Mailer Setup";
// "Name (in Tamil) :" in Tavel bytes.
inline constexpr char kTamilNameLabel[] = "\x97\xBA\xC6\xD1\x20\x28\xB0\xC1\xDE\xD6\x29\x20\x3A";

class TSetupForm : public QDialog {
  Q_OBJECT
 public:
  // `save` stores what OK accepts; its error (an empty address) keeps the dialog open.
  using Saver = std::function<Status(const SenderSettings&)>;
  // The Tamil name is shown and read in `encoding`, the engine's current one.
  TSetupForm(const SenderSettings& settings, int encoding, Saver save, QWidget* parent = nullptr);

  SenderSettings Entered() const;

 private:
  void OkClick();

  Saver save_;
  int encoding_;
  QLineEdit* name_ = nullptr;
  QLineEdit* nameTamil_ = nullptr;
  QLineEdit* email_ = nullptr;
  QLineEdit* smtp_ = nullptr;
  QLineEdit* port_ = nullptr;
  QLineEdit* user_ = nullptr;
  QCheckBox* copyMe_ = nullptr;
  QComboBox* afterSending_ = nullptr;
};

}  // namespace tavel::smtpmailer
