// Connection settings: what each of the console's port names stands for on this
// computer (a Gammu connection and its device), kept in the user's data folder.
#pragma once

#include <QDialog>

#include <filesystem>

#include "sms/phone/gammu_devices.h"

class QComboBox;
class QTableWidget;

namespace tavel::sms {

class TConnectionSettings : public QDialog {
  Q_OBJECT
 public:
  explicit TConnectionSettings(std::filesystem::path dataFolder, QWidget* parent = nullptr);
  // The settings as the table shows them now.
  GammuSettings Settings() const;
  void btnOkClick();

 private:
  std::filesystem::path dataFolder_;
  QTableWidget* table_ = nullptr;
};

}  // namespace tavel::sms
