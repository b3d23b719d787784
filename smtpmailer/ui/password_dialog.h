// Asks for the SMTP login's password when a send needs it. "Remember password" keeps it
// in the desktop's secret store, and is disabled when there is none.
#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QLineEdit;

namespace tavel::smtpmailer {

class TPasswordForm : public QDialog {
  Q_OBJECT
 public:
  TPasswordForm(const QString& user, const QString& server, bool canRemember, QWidget* parent = nullptr);
  ~TPasswordForm() override;

  // The typed password; the field is emptied as it is taken.
  std::string TakePassword();
  bool remember() const;

 private:
  QLineEdit* password_ = nullptr;
  QCheckBox* remember_ = nullptr;
};

}  // namespace tavel::smtpmailer
