/*
 * Builds the windows of the screenshot tour around a sample RTF letter written to the temp folder.
 * SampleLetter writes the file and returns its path. SampleSettings loads the shipped settings
 * once and lets a ConverterSession with no installed fonts save the letter's fonts into them. The
 * settings forms are built on those shared settings, with a settings file in the temp folder. The
 * converter window is pointed at the letter through its file name field and edFileNameEnter, as if
 * the user had typed the path.
 */
#include "rtfconv/ui/tour_samples.h"

#include <QDir>
#include <QLineEdit>
#include <QTabWidget>

#include <filesystem>
#include <fstream>

#include "rtfconv/converter_session.h"
#include "rtfconv/converter_settings.h"
#include "rtfconv/ui/tform1.h"
#include "rtfconv/ui/tsettings_form.h"
#include "ui/window_program.h"

namespace tavel::rtf {
namespace {

// A letter as word processors leave it: Latin text, a Tavel font, a TSCII font, Unicode
// Tamil in a Unicode font and in a font only its text identifies.
std::filesystem::path SampleLetter() {
  // The letter is rewritten on every call into a "tavel-tour" folder under the temp folder;
  // create_directories does nothing when the folder already exists.
  const std::filesystem::path folder = std::filesystem::path(QDir::tempPath().toStdString()) / "tavel-tour";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "கடிதம்.rtf";
  // Binary mode keeps the RTF bytes as written; a failed open writes nothing, and the path is
  // still returned.
  std::ofstream(file, std::ios::binary)
      << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fnil Tv_Kambar;}"
         "{\\f2\\fnil TSC_Avarangal;}{\\f3\\fnil Noto Sans Tamil;}{\\f4\\fswiss Arial;}"
         "{\\f5\\fnil Kalaimagal Sans;}}\n"
         "\\f0 Dear friend,\\par\\f1 \\'a3\\'91\\'ee\\'c5\\par\\f2 \\'be\\'c1\\'fa\\par"
         "\\f3 \\u2965?\\u3018?\\u2995?\\u3021?\\u2965?\\u3016?\\par"
         "\\f5 \\u2980?\\u2990?\\u3007?\\u2996?\\u3021?\\par\\f4 Regards\\par}";
  return file;
}

// The shipped settings with the sample letter's fonts saved into its tables.
ConverterSettings& SampleSettings(ui::WindowProgram& program) {
  // The lambda runs once per process: later calls return the same object whatever program they
  // pass, and every settings form built on it reads and changes it.
  static ConverterSettings settings = [&] {
    ConverterSettings s = LoadConverterSettings(program.tavelHome() / kSettingsFileName).settings;
    static const NoInstalledFonts none;
    ConverterSession session(s, none);
    // The fonts are saved only when the session accepts the letter; otherwise the shipped settings
    // come back as loaded.
    if (session.ChooseDocument(SampleLetter())) session.SaveFontList();
    return s;
  }();
  return settings;
}

TSettingsForm* SampleSettingsForm(ui::WindowProgram& program) {
  // Each call makes a new top-level window owned by the caller; its Save writes "tavel-tour.cfg"
  // in the temp folder, never the shipped settings file.
  return new TSettingsForm(SampleSettings(program), QDir::tempPath().toStdString() + "/tavel-tour.cfg");
}

}  // namespace

QWidget* SampleConverterWindow(ui::WindowProgram& program) {
  auto* form = new TForm1(program);
  // The field is found by its object name, so TForm1 must keep "edFileName"; the path is set as
  // typed text and the handler is then called directly.
  form->findChild<QLineEdit*>("edFileName")->setText(QString::fromStdString(SampleLetter().string()));
  form->edFileNameEnter();
  return form;
}

QWidget* SampleSettingsDefaults(ui::WindowProgram& program) { return SampleSettingsForm(program); }

QWidget* SampleSettingsFontTable(ui::WindowProgram& program) {
  TSettingsForm* form = SampleSettingsForm(program);
  // Index 2 is the third tab, the one the settings form adds for the font substitution table.
  form->findChild<QTabWidget*>("TabControl1")->setCurrentIndex(2);
  return form;
}

}  // namespace tavel::rtf
