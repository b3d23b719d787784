// tavel: the control panel. One copy per user; it makes the Tavel engine the session's
// input method, installs the suite's fonts, and serves the suite's commands as TTavelSetup.
#include <QApplication>
#include <QEventLoop>
#include <QLibrary>
#include <QTimer>

#include <cstdlib>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "panel/core/start_up.h"
#include "panel/fonts/font_installer.h"
#include "panel/fonts/session_registry.h"
#include "panel/ui/tavel_setup.h"
#include "platform/bus/bus.h"
#include "platform/paths/paths.h"
#include "platform/single_instance/single_instance.h"
#include "ui/about_box.h"
#include "ui/build_version.h"
#include "ui/companion.h"
#include "engine/charset.h"
#include "ui/core/tamil_text.h"
#include "ui/desktop.h"
#include "ui/engine_binding.h"
#include "ui/messages.h"
#include "ui/window_program.h"

namespace {

using namespace tavel;

constexpr char kEngineIdentifier[] = "Xovrelkint";
constexpr char kMsgTavelSetup[] = "MsgTavelSetup";

// Another copy runs: "-m" ends at once (no display needed), otherwise a companion opens.
int SecondStart(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (panel::DecideSecondStart(arguments, false, false).kind == panel::SecondStart::Kind::kQuietExit) {
    return panel::kSecondStartExitCode;
  }
  QApplication app(argc, argv);
  const auto installed = [](std::string_view program) {
    return std::filesystem::is_regular_file(ui::CompanionPath(program));
  };
  const panel::SecondStart decision =
      panel::DecideSecondStart(arguments, installed(panel::kEditorProgram), installed(panel::kSmtpMailerProgram));
  if (decision.kind == panel::SecondStart::Kind::kOpenCompanion) {
    if (auto started = ui::CurrentDesktop().start(ui::CompanionPath(decision.program), {}); !started) {
      ui::ShowMessage({"GetLastError", started.error().message, ui::MessageIcon::kInformation});
    }
  } else {
    ui::ShowError(std::string(panel::kPanelTitle), std::string(panel::kAlreadyRunningMessage));
  }
  return panel::kSecondStartExitCode;
}

// The engine library's start and stop, beside the exports the window binds.
struct EngineSession {
  ui::EngineLink link;
  std::unique_ptr<QLibrary> library;
  bool started = false;

  void Start(const TAVELINI& settings) {
    // The loader's search path first, then an installation's library folder beside bin/.
    for (const QString& name : {QString::fromLatin1(ui::kEngineLibrary),
                                QCoreApplication::applicationDirPath() + "/../" TAVEL_INSTALL_LIBDIR "/libtavrtl.so"}) {
      library = std::make_unique<QLibrary>(name);
      if (library->load()) break;
    }
    // No engine: everything else still works.
    if (!library->isLoaded() || !ui::BindEngine(link, library->fileName())) return;
    using StartFn = uint8_t (*)(uint32_t, const char*);
    if (auto start = reinterpret_cast<StartFn>(library->resolve("Kokkipporuththu"))) {
      // The engine tells the user itself when IBus or our engine is missing. It also tells
      // the suite's windows, this one among them, so the loop keeps serving meanwhile.
      QEventLoop loop;
      std::thread worker([&] {
        started = start(1, kEngineIdentifier) != 0;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
      });
      loop.exec(QEventLoop::ExcludeUserInputEvents);
      worker.join();
    }
    link.SetLayout(settings.KbdType);
    link.SetEncoding(settings.CharSet);
  }
  // Gives the session back the input method it had.
  void Stop() {
    if (!started || !library) return;
    using StopFn = uint8_t (*)();
    if (auto stop = reinterpret_cast<StopFn>(library->resolve("Kokkikkazattu"))) stop();
    started = false;
  }
};

// With TAVEL_REPORT_MESSAGES set (end-to-end tests), messages go to standard output, one
// line each ("message <title>: <text>", line breaks as \n), and take their Escape answer:
// a desktop test can read what a user would have been told without a modal box in its way.
class ReportedMessageBoxes : public ui::MessageBoxes {
 public:
  ui::MessageAnswer Show(const ui::MessageRequest& request, QWidget*) override {
    std::string line = "message " + request.title + ": ";
    for (char c : request.text) line += c == '\n' ? std::string("\\n") : std::string(1, c);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return ui::EscapeAnswer(request.buttons);
  }
};

}  // namespace

int main(int argc, char** argv) {
  auto instance = platform::SingleInstance::Acquire();
  if (instance && !instance->held()) return SecondStart(argc, argv);

  ReportedMessageBoxes reportedBoxes;
  std::optional<ui::ScopedMessageBoxes> reporting;
  if (std::getenv("TAVEL_REPORT_MESSAGES") != nullptr) reporting.emplace(reportedBoxes);
  ui::WindowProgram program(argc, argv, {"QuorelTavel2000", QString::fromUtf8(panel::kPanelTitle.data())});
  QApplication::setWindowIcon(panel::TTavelSetup::ProgramIcon());
  TAVELINI& settings = program.settings();
  if (settings.startMinimised && settings.ShowSplash) {
    auto* splash = new ui::AboutBox({"About Quorel Tavel", "Quorel Tavel",
                                     *ui::Utf8ToTamil("தமிழில் எழுதுங்கள்", tavel::engine::kTavel)});
    splash->ShowAsSplash();
  }
  settings.TavelHome = program.tavelHome().string();
  (void)settings.Save();

  EngineSession engineSession;
  panel::TTavelSetup window(settings, {program.tavelHome(), program.userHome()}, &engineSession.link);

  const uint32_t msgTavelSetup = platform::RegisterWindowMessage(kMsgTavelSetup);
  auto service = platform::WindowClass::Register(
      "TTavelSetup", [&window, msgTavelSetup](uint32_t message, uint64_t wparam, int64_t lparam) -> int64_t {
        if (message == platform::kCommandMessage) return window.Command(static_cast<int>(wparam & 0xFFFF), lparam);
        if (message == msgTavelSetup) return window.OpenSetupOnRequest();
        return 0;
      });
  if (!service) {
    std::fprintf(stderr, "tavel: the command service is not available: %s\n", service.error().message.c_str());
  }

  // Once the loop runs: the command service is on the bus before the engine announces itself.
  QTimer::singleShot(0, &window, [&engineSession, &settings] { engineSession.Start(settings); });

  fonts::DesktopSessionFonts sessionFonts;
  fonts::FontInstaller installer({program.tavelHome(), program.userHome(), platform::TempFolder()},
                                 settings.fLoadEncodings, sessionFonts);
  const fonts::FontInstaller::Report report = installer.Prepare(settings.rlf);
  settings.rlf = false;
  (void)settings.Save();
  if (!report.errors.empty()) {
    std::string text;
    for (const auto& e : report.errors) text += (text.empty() ? "" : "\n") + e;
    QTimer::singleShot(0, &window, [text, &window] { ui::ShowError(std::string(panel::kPanelTitle), text, &window); });
  }

  if (settings.startMinimised) {
    QTimer::singleShot(100, &window, [&window] { window.Minimise(); });
  } else {
    window.show();
  }
  // The splash and the tray come and go; only closing the main window ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  QObject::connect(&window, &panel::TTavelSetup::closed, &program.app(), &QApplication::quit);
  const int code = program.Run();
  if (service) service->reset();  // no command reaches a window on its way out
  installer.Release();
  engineSession.Stop();
  return code;
}
