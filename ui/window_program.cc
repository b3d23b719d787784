/*
 * Prepares a window program before its event loop runs. It names the application, stores the title
 * as an application property, loads the settings, makes the user folder, sets the program
 * environment and loads the suite fonts, collecting each failure as text. Run then shows all
 * collected problems in one error box once the loop is running.
 */
#include "ui/window_program.h"

#include <QTimer>

#include "platform/paths/paths.h"
#include "ui/messages.h"

namespace tavel::ui {
namespace {

// One property name shared by the constructor, which sets it, and ProgramTitle, which reads it.
constexpr char kTitleProperty[] = "tavelProgramTitle";

}  // namespace

QString ProgramTitle() {
  const QCoreApplication* app = QCoreApplication::instance();
  // Without an application object there is no title, so the result is an empty string.
  if (app == nullptr) return {};
  const QString title = app->property(kTitleProperty).toString();
  return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

WindowProgram::WindowProgram(int& argc, char** argv, ProgramIdentity identity)
    : app_(std::make_unique<QApplication>(argc, argv)),
      identity_(std::move(identity)),
      settings_(identity_.settingsCopy) {
  QApplication::setApplicationName(identity_.applicationName);
  app_->setProperty(kTitleProperty, identity_.title);
  QApplication::setApplicationVersion(QString::fromStdString(VerText(BuildVersion()).substr(4)));

  tavelHome_ = platform::TavelHome();
  if (auto loaded = settings_.Load(); !loaded) problems_.push_back(loaded.error().message);
  for (const auto& m : settings_.messages) problems_.push_back(m.text);
  // An empty UserHome setting falls back to the platform default; the error_code overload reports
  // failure instead of throwing, and a folder that already exists is no error.
  userHome_ = settings_.UserHome.empty() ? platform::UserHome() : std::filesystem::path(settings_.UserHome);
  std::error_code error;
  std::filesystem::create_directory(userHome_, error);
  if (error) problems_.push_back(userHome_.string() + ": " + error.message());
  if (auto set = platform::SetProgramEnvironment(tavelHome_, userHome_); !set) {
    problems_.push_back(set.error().message);
  }

  fonts_ = LoadSuiteFonts(tavelHome_);
  problems_.insert(problems_.end(), fonts_.errors.begin(), fonts_.errors.end());
}

WindowProgram::~WindowProgram() = default;

int WindowProgram::Run() {
  if (!problems_.empty()) {
    // A zero-delay single shot fires only once exec() processes events, so the error box comes up
    // after windows shown before Run.
    QTimer::singleShot(0, app_.get(), [this] {
      std::string text;
      for (const auto& p : problems_) text += (text.empty() ? "" : "\n") + p;
      ShowError(identity_.title.toStdString(), text);
    });
  }
  return QApplication::exec();
}

}  // namespace tavel::ui
