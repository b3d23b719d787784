// The message folder browser: the records of a ".sms" folder, one a line, with the
// chosen record's Tamil lines, text and recipients below; delete, open another folder,
// and a double click that takes the message back into the main window.
#pragma once

#include <QDialog>

#include <filesystem>
#include <optional>

#include "sms/folders/message_folder.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTextEdit;

namespace tavel::sms {

class TForm_MessageList : public QDialog {
  Q_OBJECT
 public:
  explicit TForm_MessageList(QWidget* parent = nullptr);

  // Loads the folder; a missing one is reported and gives false.
  bool Open(const std::filesystem::path& folder);
  // The record taken by a double click.
  const std::optional<MESGREC>& chosen() const { return chosen_; }
  const MessageFolder* folder() const { return folder_ ? &*folder_ : nullptr; }
  QString statusText() const;

  void sbOpenClick();
  void sbDeleteClick();
  void ShowRecord(int index);

 private:
  void Rebuild();

  std::optional<MessageFolder> folder_;
  std::optional<MESGREC> chosen_;
  QListWidget* list_ = nullptr;
  QTextEdit* tamil_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  QListWidget* sentTo_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace tavel::sms
