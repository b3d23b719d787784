// The progress of one Send: each recipient with where its message stands, and Cancel.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace tavel::sms {

class PhoneJob;

class SendProgress : public QDialog {
  Q_OBJECT
 public:
  SendProgress(const std::vector<std::string>& recipients, QWidget* parent = nullptr);
  // Shows the job's progress; Cancel cancels it; Close once it has ended.
  void Follow(PhoneJob& job);
  // The state shown for recipient `index` ("Waiting", "Sending...", "Sent", "Not sent: ...").
  QString StateOf(int index) const;

 private:
  QTreeWidget* list_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* button_ = nullptr;
  bool ended_ = false;
};

}  // namespace tavel::sms
