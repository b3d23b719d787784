/*
 * Builds the control panel's windows and dialogs, filled with fixed sample data, for the
 * screenshot tour. The setup windows and converter forms share one static settings object. Each
 * sample returns a new widget to the tour. The setup samples open the window at different pages.
 * The converter samples preset the detected encodings and paths; the "running" sample only sets
 * the progress widgets, looked up by object name, and starts no worker thread.
 */
#include "panel/ui/tour_samples.h"

#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include "engine/charset.h"
#include "panel/ui/tavel_setup.h"
#include "panel/ui/tconv_form.h"
#include "ui/about_box.h"
#include "ui/core/tamil_text.h"
#include "ui/messages.h"
#include "ui/window_program.h"

namespace tavel::panel {

namespace {

// The window keeps a reference to its settings: the samples' live as long as the tour.
TAVELINI& SampleSettings() {
  // Built once on first use and kept for the whole program, so every sample window and form shares
  // this object and sees changes made through any of them.
  static TAVELINI settings = [] {
    TAVELINI s;
    s.NameEnglish = "Kavitha Raman";
    s.NameTamil = *ui::Utf8ToTamil("கவிதா இராமன்", engine::kTavel);
    s.EmailAddress = "kavitha@example.org";
    s.KbdType = 1;
    s.CharSet = 6;
    s.startMinimised = true;
    s.fLoadEncodings = "101111";
    return s;
  }();
  return settings;
}

TTavelSetup* Window(ui::WindowProgram& program) {
  // No engine is passed, so these windows run without an engine link.
  return new TTavelSetup(SampleSettings(), {program.tavelHome(), program.userHome()});
}

QWidget* Box(std::string_view title, std::string_view text, ui::MessageIcon icon, ui::MessageButtons buttons) {
  return ui::MakeMessageBox({std::string(title), std::string(text), icon, buttons}, nullptr);
}

}  // namespace

QWidget* SampleCollapsed(ui::WindowProgram& program) { return Window(program); }

QWidget* SampleSetupPage(ui::WindowProgram& program) {
  TTavelSetup* window = Window(program);
  window->OpenSetup();
  return window;
}

QWidget* SampleFontPage(ui::WindowProgram& program) {
  TTavelSetup* window = Window(program);
  window->OpenSetup();
  window->OpenFontPage();
  return window;
}

QWidget* SampleTrayMenu(ui::WindowProgram& program) {
  // The menu is owned by the window; the tour gets a copy of its items.
  std::unique_ptr<TTavelSetup> window(Window(program));
  auto* menu = new QMenu;
  for (QAction* action : window->TrayMenu()->actions()) {
    if (action->isSeparator()) {
      menu->addSeparator();
    } else if (action->menu() != nullptr) {
      menu->addMenu(action->text());
    } else {
      menu->addAction(action->text());
    }
  }
  return menu;
}

QWidget* SampleAboutBox(ui::WindowProgram&) {
  return new ui::AboutBox({"About Quorel Tavel", "Quorel Tavel", *ui::Utf8ToTamil("தமிழில் எழுதுங்கள்", engine::kTavel)});
}

QWidget* SampleSaveQuestion(ui::WindowProgram&) {
  return Box(kSaveTitle, kSaveQuestion, ui::MessageIcon::kQuestion, ui::MessageButtons::kYesNo);
}

QWidget* SampleQuitQuestion(ui::WindowProgram&) {
  return Box(kPanelTitle, kQuitQuestion, ui::MessageIcon::kWarning, ui::MessageButtons::kYesNo);
}

QWidget* SampleRestartMessage(ui::WindowProgram&) {
  return Box(kPanelTitle, kRestartMessage, ui::MessageIcon::kInformation, ui::MessageButtons::kOk);
}

namespace {

TConvForm* Converter(ui::WindowProgram& program) {
  auto* form = new TConvForm(SampleSettings(), program.tavelHome());
  // These calls select entries in the source and target lists and set the status text.
  form->ShowDetectedEncoding(ConverterId::kTscii17, "src");
  form->ShowDetectedEncoding(ConverterId::kTargetUnicode, "dst");
  form->SetTargetFile("/home/kavitha/Documents/kadithangal/letter-unicode.txt");
  // Sets the field directly instead of through `SetSourceFile`, so no encoding detection tries to
  // read this path.
  form->findChild<QLineEdit*>("SrcFileName")->setText("/home/kavitha/Documents/kadithangal/letter-tscii.txt");
  return form;
}

}  // namespace

QWidget* SampleConverter(ui::WindowProgram& program) { return Converter(program); }

// How the dialog looks while a long conversion runs.
QWidget* SampleConverterRunning(ui::WindowProgram& program) {
  TConvForm* form = Converter(program);
  // The object names come from the `TConvForm` constructor. With no worker started, `running()`
  // stays false.
  auto* bar = form->findChild<QProgressBar*>("pbProgress");
  bar->setVisible(true);
  bar->setValue(42);
  form->findChild<QPushButton*>("CnvConvert")->setEnabled(false);
  form->findChild<QPushButton*>("CnvCancel")->setText(QObject::tr("&Cancel"));
  return form;
}

}  // namespace tavel::panel
