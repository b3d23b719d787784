// The start of every window program of the suite:
//
//   int main(int argc, char** argv) {
//     tavel::ui::WindowProgram program(argc, argv, {"QuorelEditor", "Quorel Editor",
//                                                  tavel::SettingsCopy::RichTextEditor});
//     TQeditForm form(program);
//     form.show();
//     return program.Run();
//   }
//
// It names the application, finds TAVEL_HOME and USER_HOME and sets them for the programs
// it starts, loads the program's copy of the settings (creating the user's data folder),
// and makes the suite's fonts available. What could not be done is shown once the event
// loop runs, never as a crash.
#pragma once

#include <QApplication>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "settings/tavelini.h"
#include "ui/core/version_texts.h"
#include "ui/fonts.h"

namespace tavel::ui {

struct ProgramIdentity {
  QString applicationName;  // e.g. "QuorelTavel2000"
  QString title;            // e.g. "Quorel Tavel": titles of its message boxes
  SettingsCopy settingsCopy = SettingsCopy::ControlPanel;
};

// The running program's title ("Quorel Tavel"), for message boxes and dialogs. It is not
// Qt's application display name: on X11 Qt appends that to every window title, which would
// change the windows' own captions.
QString ProgramTitle();

class WindowProgram {
 public:
  WindowProgram(int& argc, char** argv, ProgramIdentity identity);
  ~WindowProgram();
  WindowProgram(const WindowProgram&) = delete;
  WindowProgram& operator=(const WindowProgram&) = delete;

  QApplication& app() { return *app_; }
  const ProgramIdentity& identity() const { return identity_; }
  TAVELINI& settings() { return settings_; }
  const std::filesystem::path& tavelHome() const { return tavelHome_; }
  const std::filesystem::path& userHome() const { return userHome_; }
  const SuiteFonts& fonts() const { return fonts_; }
  VersionNumbers version() const { return BuildVersion(); }
  // What went wrong while starting (settings, folders, fonts), as message texts.
  const std::vector<std::string>& problems() const { return problems_; }

  // Shows the start-up problems, then runs the event loop.
  int Run();

 private:
  std::unique_ptr<QApplication> app_;
  ProgramIdentity identity_;
  TAVELINI settings_;
  std::filesystem::path tavelHome_;
  std::filesystem::path userHome_;
  SuiteFonts fonts_;
  std::vector<std::string> problems_;
};

}  // namespace tavel::ui
