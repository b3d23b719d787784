/*
 * Asks in a modal dialog for the SMTP password of a user on a server, with a remember check box
 * that works only when the desktop has a secret store. The mailer reads the result through
 * TakePassword, which also empties the field, and through remember. The destructor empties the
 * field again.
 */
#include "smtpmailer/ui/password_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavel::smtpmailer {

TPasswordForm::TPasswordForm(const QString& user, const QString& server, bool canRemember, QWidget* parent)
    : QDialog(parent) {
  setObjectName("TPasswordForm");
  setWindowTitle(tr("SMTP Login"));
  auto* intro = new QLabel(tr("The mail server %1 asks for the password of %2.").arg(server, user), this);
  intro->setWordWrap(true);
  password_ = new QLineEdit(this);
  password_->setObjectName("Password");
  // Wide enough for about 28 average characters.
  password_->setMinimumWidth(password_->fontMetrics().averageCharWidth() * 28);
  password_->setEchoMode(QLineEdit::Password);
  auto* label = new QLabel(tr("&Password :"), this);
  label->setBuddy(password_);
  remember_ = new QCheckBox(tr("&Remember password"), this);
  remember_->setObjectName("RememberPassword");
  // With no store, the box stays disabled and a greyed note below says why.
  remember_->setEnabled(canRemember);
  const QString why = canRemember ? tr("Keeps the password in the desktop's secret store")
                                  : tr("The desktop has no secret store to keep the password in");
  remember_->setToolTip(why);
  remember_->setStatusTip(why);
  auto* form = new QFormLayout;
  form->addRow(label, password_);
  form->addRow(QString(), remember_);
  if (!canRemember) {
    auto* note = new QLabel(why, this);
    note->setObjectName("NoSecretStore");
    note->setWordWrap(true);
    note->setEnabled(false);
    form->addRow(QString(), note);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // Fixes the dialog to its layout's size hint, so it grows to fit the note row.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  password_->setFocus();
}

// The field is emptied when the dialog is destroyed, even if the password was never taken.
TPasswordForm::~TPasswordForm() { password_->clear(); }

std::string TPasswordForm::TakePassword() {
  std::string password = password_->text().toStdString();
  // Emptied after copying, so the dialog no longer holds the text once it is taken.
  password_->clear();
  return password;
}

// Also checks that the box is enabled, so a checked but disabled box never counts.
bool TPasswordForm::remember() const { return remember_->isEnabled() && remember_->isChecked(); }

}  // namespace tavel::smtpmailer
