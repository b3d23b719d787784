// The converter's main window: choosing a document and a target, the document's font grid
// with the program's guesses and the user's corrections, and the conversion, which runs
// in a worker thread while the progress bar moves.
#pragma once

#include <QWidget>

#include <filesystem>
#include <memory>

#include "rtfconv/adapters/fontconfig_fonts.h"
#include "rtfconv/converter_session.h"
#include "rtfconv/converter_settings.h"

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QThread;

namespace tavel::ui {
class WindowProgram;
}

namespace tavel::rtf {

class TSettingsForm;

class TForm1 : public QWidget {
 public:
  explicit TForm1(ui::WindowProgram& program, QWidget* parent = nullptr);
  ~TForm1() override;

  // The handlers, public so that tests and the tour drive them without pop-ups.
  void edFileNameEnter();
  void cbTgtEncodingChange();
  void SetEncodingInFTable(int row, std::string_view menu_caption);
  void SetConvertInFTable(int row, bool convert);
  void btnConvertClick();
  void btnViewClick();
  void btnSaveClick();
  void btnRefreshClick();
  bool converting() const { return worker_ != nullptr; }

  ConverterSession& session() { return session_; }
  TSettingsForm& settingsForm() { return *settingsForm_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void btnBrowseClick();
  void btnHelpClick();
  void btnAboutClick();
  void FontTableCellChosen(int row, int column);
  void FillFontTable();
  void SetBusy(bool busy);
  void Converted(const Result<ConversionReport>& report);
  void StoreLastChoices();

  ui::WindowProgram* program_;
  ConverterSettings converterSettings_;
  std::filesystem::path settingsFile_;
  FontconfigInstalledFonts installed_;
  ConverterSession session_;
  QThread* worker_ = nullptr;
  bool filling_ = false;

  QLineEdit* edFileName_;
  QPushButton* btnBrowse_;
  QComboBox* cbTgtEncoding_;
  QTableWidget* FontTable_;
  QPushButton* btnConvert_;
  QPushButton* btnView_;
  QPushButton* btnSave_;
  QPushButton* btnRefresh_;
  QPushButton* btnOptions_;
  QProgressBar* ProgressBar1_;
  QStatusBar* StatusBar1_;
  TSettingsForm* settingsForm_;
};

}  // namespace tavel::rtf
