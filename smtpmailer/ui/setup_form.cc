/*
 * Shows the sender's details and server settings, filled from the given SenderSettings, and reads
 * them back through Entered. OK runs CheckSetup on what was entered and then the Saver. The dialog
 * accepts only when both pass; otherwise it stays open with a message. The Tamil name is written
 * and read in the same encoding passed in, so its bytes round-trip unchanged. Cancel rejects
 * without calling the Saver.
 */
#include "smtpmailer/ui/setup_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/core/tamil_text.h"
#include "ui/desktop.h"
#include "ui/messages.h"
#include "ui/text8.h"

namespace tavel::smtpmailer {

TSetupForm::TSetupForm(const SenderSettings& settings, int encoding, Saver save, QWidget* parent)
    : QDialog(parent), save_(std::move(save)), encoding_(encoding) {
  setObjectName("TSetupForm");
  setWindowTitle(tr(kSetupCaption));
  auto* form = new QFormLayout;
  // Builds one labelled row. The caption is the edit's buddy, so a mnemonic in it moves focus to
  // the edit. The object name is how tests find the field.
  auto field = [&](QLineEdit*& edit, const char* name, const QString& label, const std::string& text) {
    edit = new QLineEdit(QString::fromStdString(text), this);
    edit->setObjectName(name);
    // Room for a whole address or server name.
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 34);
    auto* caption = new QLabel(label, this);
    caption->setBuddy(edit);
    form->addRow(caption, edit);
  };
  field(name_, "SenderName", tr("Name (English) :"), settings.name);
  // Created empty and filled separately, because the Tamil name is bytes in encoding_ that
  // fromStdString would read as UTF-8.
  field(nameTamil_, "SenderNameTamil", QString::fromStdString(ui::Caption(kTamilNameLabel)), "");
  ui::SetEncodedText(nameTamil_, settings.nameTamil, encoding_);
  field(email_, "SenderEmail", tr("Email Address :"), settings.email);
  field(smtp_, "SenderSMTP", tr("SMTP Server :"), settings.smtpServer);
  field(port_, "SenderPort", tr("Port :"), settings.port);
  field(user_, "SenderUser", tr("Login (when the server asks) :"), settings.user);
  user_->setToolTip(tr("Leave empty for a server that takes mail without a login"));

  copyMe_ = new QCheckBox(tr("Always send me a copy."), this);
  copyMe_->setObjectName("CopyMe");
  copyMe_->setChecked(settings.copyMe);
  form->addRow(QString(), copyMe_);

  afterSending_ = new QComboBox(this);
  afterSending_->setObjectName("AfterSending");
  // The item order must follow AfterSending's values, because the index is cast to and from the
  // enum. For example, index 2, "Pop Up a Message", reads back as AfterSending::PopUpMessage.
  afterSending_->addItems({tr("Do Nothing"), tr("Close Mailer"), tr("Pop Up a Message")});
  afterSending_->setCurrentIndex(static_cast<int>(settings.afterSending));
  auto* afterLabel = new QLabel(tr("After Sending :"), this);
  afterLabel->setBuddy(afterSending_);
  form->addRow(afterLabel, afterSending_);

  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  auto* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName("CancelBtn");
  auto* help = buttons->addButton(tr("Help"), QDialogButtonBox::HelpRole);
  help->setObjectName("HelpBtn");
  connect(ok, &QPushButton::clicked, this, &TSetupForm::OkClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Opening the help page is best effort; its result is discarded.
  connect(help, &QPushButton::clicked, this, [] { (void)ui::CurrentDesktop().open("mailer.htm"); });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // The dialog takes the size its rows need and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  name_->setFocus();
}

SenderSettings TSetupForm::Entered() const {
  SenderSettings s;
  s.name = name_->text().toStdString();
  // Read back in the encoding it was shown in, so Tamil bytes that were not edited come back
  // unchanged.
  s.nameTamil = ui::EncodedText(nameTamil_, encoding_);
  s.email = email_->text().toStdString();
  s.smtpServer = smtp_->text().toStdString();
  s.port = port_->text().toStdString();
  s.user = user_->text().toStdString();
  s.copyMe = copyMe_->isChecked();
  // Relies on the same item order as the constructor.
  s.afterSending = static_cast<AfterSending>(afterSending_->currentIndex());
  return s;
}

// Checks before saving, so a refused entry never reaches the Saver.
void TSetupForm::OkClick() {
  const SenderSettings entered = Entered();
  if (auto refused = CheckSetup(entered)) {
    ui::ShowMessage({windowTitle().toStdString(), std::string(*refused), ui::MessageIcon::kWarning}, this);
    // Focus goes to the address field whichever check CheckSetup refused.
    email_->setFocus();
    return;
  }
  // Without a Saver, the dialog accepts after the check alone. A failing Saver shows its message
  // and keeps the dialog open for another try.
  if (save_) {
    if (auto saved = save_(entered); !saved) {
      ui::ShowError(windowTitle().toStdString(), saved.error().message, this);
      return;
    }
  }
  accept();
}

}  // namespace tavel::smtpmailer
