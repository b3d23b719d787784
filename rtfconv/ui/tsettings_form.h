// The converter's settings window: three default fonts and the two substitution tables of
// "rtfshift.cfg", edited in place and saved back to that file.
#pragma once

#include <QWidget>

#include <filesystem>

#include "rtfconv/converter_settings.h"

class QLineEdit;
class QStatusBar;
class QTableWidget;
class QTabWidget;

namespace tavel::rtf {

class TSettingsForm : public QWidget {
 public:
  // `settings` is the table the converter reads; it is borrowed and changed by "Save".
  TSettingsForm(ConverterSettings& settings, std::filesystem::path file, QWidget* parent = nullptr);

  // Shows the settings as they stand (FormCreate).
  void FormCreate();
  void btnSaveOptionsClick();

 private:
  void PickFont(QLineEdit* field, const QString& start);
  // The grids and fields as settings.
  ConverterSettings FromControls() const;

  ConverterSettings* settings_;
  std::filesystem::path file_;
  QTabWidget* tabs_;
  QLineEdit* txtDefTSCuFont_;
  QLineEdit* txtDefTABFont_;
  QLineEdit* txtDefQUOREL6Font_;
  QTableWidget* TypeSubTable_;
  QTableWidget* FontSubTable_;
  QStatusBar* status_;
};

}  // namespace tavel::rtf
