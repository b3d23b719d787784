#include "ui/testing/window_test.h"

#include <unistd.h>

#include <cstdlib>

namespace tavel::ui::testing {

KitEnvironment::KitEnvironment() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavel-ui-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place; if it fails, the process aborts.
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  home_ = pattern;
  const auto set = [this](const char* name, const char* sub) {
    const auto folder = home_ / sub;
    std::filesystem::create_directories(folder);
    setenv(name, folder.c_str(), 1);
  };
  set("HOME", "");
  set("XDG_CONFIG_HOME", "config");
  set("XDG_DATA_HOME", "data");
  set("XDG_CACHE_HOME", "cache");
  set("TAVEL_REGISTRY_DIR", "registry");
  set("XDG_RUNTIME_DIR", "runtime");
  // Owner-only access, which the XDG runtime folder must have.
  std::filesystem::permissions(home_ / "runtime", std::filesystem::perms::owner_all);
  // Named after the process id, so test programs running side by side get separate blocks.
  setenv("TAVEL_SHARED_BLOCK", ("tavel-ui-test-" + std::to_string(getpid())).c_str(), 1);
  unsetenv("USER_HOME");
  // The overwrite flag 0 keeps any platform the caller already chose.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

KitEnvironment::~KitEnvironment() {
  std::error_code ignored;
  // This error_code overload reports a failure instead of throwing from a destructor.
  std::filesystem::remove_all(home_, ignored);
}

MessageAnswer AnsweringMessageBoxes::Show(const MessageRequest& request, QWidget*) {
  // Every request is recorded, whether it was expected or not.
  asked.push_back(request);
  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected message box \"" << request.title << "\": " << request.text;
    return EscapeAnswer(request.buttons);
  }
  const MessageAnswer answer = answers_.front();
  answers_.pop_front();
  return answer;
}

RecordingDesktop::RecordingDesktop()
    : scope_(Desktop{[this](std::string_view target) -> Status {
                       opened.emplace_back(target);
                       return Ok();
                     },
                     [this](const std::filesystem::path& program,
                            const std::vector<std::string>& arguments) -> Status {
                       // For example, program /bin/ed with {"--new"} is recorded as {"/bin/ed",
                       // "--new"}.
                       std::vector<std::string> call{program.string()};
                       call.insert(call.end(), arguments.begin(), arguments.end());
                       started.push_back(std::move(call));
                       return Ok();
                     }}) {}

TAVELINI StoredSettings(SettingsCopy copy) {
  auto settings = TAVELINI::Create(copy);
  if (!settings) {
    ADD_FAILURE() << settings.error().message;
    // After reporting, it returns settings built directly so the test can go on.
    return TAVELINI(copy);
  }
  return std::move(settings.value());
}

WindowProgram& WindowTest::program() {
  // One per test program: Qt allows one application object.
  static KitEnvironment environment;
  // Static because Qt's application object keeps references to argc and argv.
  static int argc = 1;
  static char name[] = "tavel-window-test";
  static char* argv[] = {name, nullptr};
  static WindowProgram* instance =
      new WindowProgram(argc, argv, {"TavelWindowTest", "Tavel window test", SettingsCopy::ControlPanel});
  (void)environment;
  return *instance;
}

void WindowTest::SetUp() {
  program();
  answering = std::make_unique<ScopedMessageBoxes>(answers);
  desktop = std::make_unique<RecordingDesktop>();
}

void WindowTest::TearDown() {
  // Answers still queued here mean that an expected box never appeared.
  EXPECT_TRUE(answers.allAnswered()) << "a message box that was to be answered never came";
  // Released in reverse order of SetUp, so the previous message boxes are put back last.
  desktop.reset();
  answering.reset();
}

}  // namespace tavel::ui::testing
