// The phone book window: numbers read from the phone, numbers kept on the computer and
// the signature; choosing recipients from both. And the small window that takes one
// name and number.
#pragma once

#include <QDialog>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sms/folders/phone_book.h"
#include "sms/phone/phone_session.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QToolButton;

namespace tavel::sms {

class PhoneJob;

class TFormAddPhoneNumber : public QDialog {
  Q_OBJECT
 public:
  explicit TFormAddPhoneNumber(QWidget* parent = nullptr);
  void SetEntry(const QString& name, const QString& number);
  QString name() const;
  QString number() const;
  void btnOkClick();

 private:
  QLineEdit* name_ = nullptr;
  QLineEdit* phone_ = nullptr;
};

class TForm_Phonebook : public QDialog {
  Q_OBJECT
 public:
  using LinkFactory = std::function<std::unique_ptr<PhoneLink>()>;
  TForm_Phonebook(std::filesystem::path dataFolder, Connection connection, LinkFactory linkFactory,
                  QWidget* parent = nullptr);

  // The recipients chosen with Ok ("number, name").
  const std::vector<std::string>& collected() const { return collected_; }
  const PhoneBook& book() const { return book_; }
  QString statusText() const;
  PhoneJob* runningJob() const { return job_; }

  void sbUpdateListFromPhoneClick();
  void sbAddEntryClick();
  void EditPhoneBookEntry();
  void sbRemoveEntryClick();
  void btnOkClick();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  void ShowLists();
  bool Save();
  std::vector<size_t> Selected(QListWidget* list) const;
  // Runs `editor`; false when cancelled.
  bool AskEntry(TFormAddPhoneNumber& editor, const QString& suffix);

  std::filesystem::path dataFolder_;
  Connection connection_;
  LinkFactory linkFactory_;
  PhoneBook book_;
  std::vector<std::string> collected_;
  QListWidget* inPhone_ = nullptr;
  QListWidget* inComputer_ = nullptr;
  QPlainTextEdit* signature_ = nullptr;
  QToolButton* removeEntry_ = nullptr;
  QToolButton* update_ = nullptr;
  QLabel* status_ = nullptr;
  PhoneJob* job_ = nullptr;
  bool closing_ = false;
};

}  // namespace tavel::sms
