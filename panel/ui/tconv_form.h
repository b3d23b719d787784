// TConvForm: the text file converter dialog. The conversion runs on a worker thread with a
// progress bar; Cancel stops it and leaves both files as they were.
#pragma once

#include <QDialog>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "panel/converter/encodings.h"
#include "panel/converter/file_converter.h"
#include "settings/tavelini.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace tavel::panel {

class TConvForm : public QDialog {
  Q_OBJECT
 public:
  TConvForm(TAVELINI& settings, std::filesystem::path home, QWidget* parent = nullptr);
  ~TConvForm() override;

  // Selects the identifier's entry in a list ("src..." or "dst...") with its status text.
  void ShowDetectedEncoding(ConverterId id, std::string_view side);
  void SetSourceFile(const QString& path);
  void SetTargetFile(const QString& path);
  bool running() const { return worker_.joinable(); }
  // For a selection: both files fixed, the form closes itself after a conversion that worked.
  void PresetForSelection(const QString& source, const QString& target);
  bool targetIsUnicode() const { return targetIsUnicode_; }
  const EncodingList& encodings() const { return list_; }

  void CnvConvertClick();
  void CnvCancelClick();

 signals:
  // A conversion ended (also when cancelled or refused before starting).
  void finished(bool succeeded);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void SrcFileButtonClick();
  void DstFileButtonClick();
  void RefreshViewButtons();
  void Done(ConversionResult result);
  void StopWorker();

  TAVELINI& settings_;
  std::filesystem::path home_;
  EncodingList list_;
  QComboBox* SrcFileType_ = nullptr;
  QComboBox* DstFileType_ = nullptr;
  QLineEdit* SrcFileName_ = nullptr;
  QLineEdit* DstFileName_ = nullptr;
  QPushButton* SrcFileView_ = nullptr;
  QPushButton* DstFileView_ = nullptr;
  QPushButton* SrcFileButton_ = nullptr;
  QPushButton* DstFileButton_ = nullptr;
  QCheckBox* CnvRetHtml_ = nullptr;
  QCheckBox* CnvAutoDetect_ = nullptr;
  QPushButton* CnvConvert_ = nullptr;
  QPushButton* CnvCancel_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QStatusBar* status_ = nullptr;
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  bool closeAfterConvert_ = false;
  bool targetIsUnicode_ = false;
};

}  // namespace tavel::panel
