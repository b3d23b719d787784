// TTavelSetup: the control panel's main window (collapsed, setup page, font page), its tray
// icon and menus, and the commands the suite's programs and the engine's menu send it.
#pragma once

#include <QIcon>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "panel/core/panel_commands.h"
#include "panel/core/setup_page.h"
#include "settings/tavelini.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QTimer;
class QPushButton;
class QSystemTrayIcon;
class QTableWidget;

namespace tavel::ui {
class EngineLink;
}

namespace tavel::panel {

class TTavelSetup : public QWidget {
  Q_OBJECT
 public:
  struct Homes {
    std::filesystem::path tavelHome;
    std::filesystem::path userHome;
  };
  // `engine` may be null or unbound: everything but layout and encoding switching works.
  TTavelSetup(TAVELINI& settings, Homes homes, const ui::EngineLink* engine = nullptr, QWidget* parent = nullptr);
  ~TTavelSetup() override;

  Page page() const { return page_; }
  bool modified() const { return modified_; }

  void OpenSetup();
  void OpenFontPage();
  void SwitchPage(Page target);
  void Ok();
  void Cancel();
  void Minimise();
  void ShowAbout();
  void OpenHelp();
  // Asks first; true when the user chose to quit.
  bool Quit();

  // One command of the suite (command identifier, its parameter); the answer goes back to
  // a sender that waits.
  int64_t Command(int id, int64_t parameter);
  // Runs a selection command on the text taken from the application; true when the result
  // was put on the clipboard and pasted (otherwise the user's clipboard is given back).
  bool RunSelectionCommand(int id, const QString& text);
  // How long a selection command waits for the application's copy.
  static constexpr int kSelectionWaitMs = 1500;

  // "MsgTavelSetup": another program asks for the setup page.
  int64_t OpenSetupOnRequest();

  // The tray's menu as it is now (the full one, or the kiosk one when "kiosk" is set).
  QMenu* TrayMenu();
  QSystemTrayIcon* trayIcon() const { return tray_; }
  // Whether Minimise can hide the window behind a tray icon on this desktop.
  static bool TrayAvailable();
  // The program's icon: window, tray and logo.
  static QIcon ProgramIcon();

 signals:
  // The window was closed: the program ends.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildWindow();
  QWidget* BuildLeftColumn();
  QWidget* BuildSetupPart();
  void ShowPageControls();
  void FillSetup();
  SetupFields CurrentFields() const;
  void Edited();
  void ToggleFontRow(int row);
  void FillTrayMenu();
  void RestoreFromTray();
  void DeleteTray();
  bool Save();
  void ConvertWorkFile(int id, int64_t parameter);
  void InsertText(int line);
  void StartSelectionCommand(int id);
  void TakeCopiedSelection();
  void FinishSelection(const QString& text);
  void GiveClipboardBack();
  // "&Other ...": the converter dialog on the selection; pastes once it converted.
  bool ConvertThroughDialog(const std::string& bytes, ConverterId detected);
  void Centre();

  TAVELINI& settings_;
  Homes homes_;
  const ui::EngineLink* engine_;
  Page page_ = Page::kCollapsed;
  bool modified_ = false;
  bool filling_ = false;
  bool toldNoTray_ = false;

  QWidget* setupPart_ = nullptr;
  QWidget* setupControls_ = nullptr;
  QLineEdit* edNameEnglish_ = nullptr;
  QLineEdit* edNameTamil_ = nullptr;
  QLineEdit* edEmail_ = nullptr;
  QComboBox* lbKeyboard_ = nullptr;
  QComboBox* lbCharSet_ = nullptr;
  QCheckBox* cbStartMinimised_ = nullptr;
  QCheckBox* cbHideSplash_ = nullptr;
  QCheckBox* cbNewTa_ = nullptr;
  QCheckBox* cbLoadSelected_ = nullptr;
  QLabel* lblFontHint_ = nullptr;
  QTableWidget* sgFonts_ = nullptr;
  QPushButton* btnSetupHelp_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
  QPushButton* btnOk_ = nullptr;
  QPushButton* btnSelectFonts_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  std::unique_ptr<QMenu> trayMenu_;
  int pendingSelection_ = 0;
  std::unique_ptr<QMimeData> savedClipboard_;
  QTimer* selectionTimer_ = nullptr;
  bool dialogPending_ = false;  // the converter dialog has the selection
};

}  // namespace tavel::panel
