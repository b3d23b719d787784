/*
 * Dialog showing each recipient's number, name and send state while a PhoneJob runs. Follow ties
 * the job's signals to the rows by index, so the recipients must be given in the order the job
 * sends to them; the button asks the job to cancel and becomes Close once the job has finished.
 */
#include "sms/ui/send_progress.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "sms/folders/message_folder.h"
#include "sms/ui/phone_job.h"

namespace tavel::sms {

SendProgress::SendProgress(const std::vector<std::string>& recipients, QWidget* parent) : QDialog(parent) {
  setObjectName("SendProgress");
  setWindowTitle(tr("Sending message"));
  list_ = new QTreeWidget(this);
  list_->setObjectName("lvRecipients");
  list_->setHeaderLabels({tr("Number"), tr("Recipient"), tr("State")});
  list_->setRootIsDecorated(false);
  for (const auto& entry : recipients) {
    const std::string_view number = RecipientNumber(entry);
    QString name = QString::fromStdString(entry.substr(number.size()));
    // The name is whatever follows the number, with one leading comma removed and then trimmed;
    // text not starting with a comma is kept as it is.
    if (name.startsWith(',')) name = name.mid(1).trimmed();
    new QTreeWidgetItem(list_, {QString::fromStdString(std::string(number)), name, tr("Waiting")});
  }
  list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  list_->header()->setStretchLastSection(true);
  bar_ = new QProgressBar(this);
  bar_->setRange(0, static_cast<int>(recipients.size()));
  bar_->setValue(0);
  status_ = new QLabel(this);
  status_->setObjectName("lblSendStatus");
  status_->setWordWrap(true);
  button_ = new QPushButton(tr("Cancel"), this);
  button_->setObjectName("btnCancelSend");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(bar_);
  layout->addWidget(status_);
  layout->addWidget(button_, 0, Qt::AlignRight);
  resize(440, 240);
}

void SendProgress::Follow(PhoneJob& job) {
  connect(&job, &PhoneJob::status, status_, &QLabel::setText);
  connect(&job, &PhoneJob::recipientStarted, this, [this](int index) {
    if (auto* item = list_->topLevelItem(index)) item->setText(2, tr("Sending..."));
  });
  connect(&job, &PhoneJob::recipientDone, this, [this](int index, bool sent, const QString& error) {
    if (auto* item = list_->topLevelItem(index)) item->setText(2, sent ? tr("Sent") : tr("Not sent: %1").arg(error));
    // Counts finished sends, failed ones included: the bar reaches the recipient count after the
    // last one.
    bar_->setValue(index + 1);
  });
  connect(button_, &QPushButton::clicked, this, [this, &job] {
    if (ended_) {
      accept();
    } else {
      job.Cancel();
      // Disabled until the job finishes, so the dialog cannot be closed from here while sends are
      // under way.
      button_->setEnabled(false);
    }
  });
  connect(&job, &PhoneJob::finished, this, [this] {
    ended_ = true;
    button_->setText(tr("Close"));
    button_->setEnabled(true);
    button_->setDefault(true);
  });
}

QString SendProgress::StateOf(int index) const {
  const auto* item = list_->topLevelItem(index);
  // An index outside the list gives an empty string.
  return item ? item->text(2) : QString();
}

}  // namespace tavel::sms
