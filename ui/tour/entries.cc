#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>

#include <filesystem>
#include <fstream>

#include "engine/charset.h"
#include "rtfconv/converter_session.h"
#include "rtfconv/converter_settings.h"
#include "rtfconv/ui/tform1.h"
#include "rtfconv/ui/tsettings_form.h"
#include "ui/about_box.h"
#include "ui/core/tamil_text.h"
#include "ui/messages.h"
#include "ui/tests/kit_test_form.h"
#include "ui/tour/tour.h"
#include "ui/window_program.h"

namespace tavel::ui {
namespace {

// A letter as word processors leave it: Latin text, a Tavel font, a TSCII font, Unicode
// Tamil in a Unicode font and in a font only its text identifies.
std::filesystem::path SampleLetter() {
  const std::filesystem::path folder = std::filesystem::path(QDir::tempPath().toStdString()) / "tavel-tour";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "கடிதம்.rtf";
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
rtf::ConverterSettings& SampleConverterSettings(WindowProgram& program) {
  static rtf::ConverterSettings settings = [&] {
    rtf::ConverterSettings s = rtf::LoadConverterSettings(program.tavelHome() / rtf::kSettingsFileName).settings;
    static const rtf::NoInstalledFonts none;
    rtf::ConverterSession session(s, none);
    if (session.ChooseDocument(SampleLetter())) session.SaveFontList();
    return s;
  }();
  return settings;
}

}  // namespace

std::span<const TourEntry> TourEntries() {
  static const TourEntry entries[] = {
      {"kit-test-window", "The kit's test window: Tamil in every 8-bit encoding and in Unicode",
       [](WindowProgram& p) { return new TKitTestForm(p.settings()); }},
      {"kit-about-box", "The about box with its version lines and links",
       [](WindowProgram&) {
         return new AboutBox({"About Tavel kit", "Tavel kit", *Utf8ToTamil("தமிழ் எழுதி", engine::kTavel)});
       }},
      {"kit-message-box", "The question a missing companion program asks",
       [](WindowProgram&) -> QWidget* {
         return MakeMessageBox(NotInstalledQuestion("Quorel Tavel Plugins not installed", "quoreleditor"), nullptr);
       }},
      {"rtfshift-main", "The rich text converter with a letter's fonts classified for TSCII",
       [](WindowProgram& p) {
         auto* form = new rtf::TForm1(p);
         form->findChild<QLineEdit*>("edFileName")->setText(QString::fromStdString(SampleLetter().string()));
         form->edFileNameEnter();
         return form;
       }},
      {"rtfshift-settings", "The converter's settings: default fonts",
       [](WindowProgram& p) {
         return new rtf::TSettingsForm(SampleConverterSettings(p), QDir::tempPath().toStdString() + "/tavel-tour.cfg");
       }},
      {"rtfshift-settings-fonts", "The converter's settings: the font substitution table with a letter's fonts saved",
       [](WindowProgram& p) {
         auto* form = new rtf::TSettingsForm(SampleConverterSettings(p), QDir::tempPath().toStdString() + "/tavel-tour.cfg");
         form->findChild<QTabWidget*>("TabControl1")->setCurrentIndex(2);
         return form;
       }},
  };
  return entries;
}

}  // namespace tavel::ui
