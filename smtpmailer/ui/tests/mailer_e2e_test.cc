// tavel-mailer as a real program on a desktop of its own (Xvfb, private bus, IBus with the
// engine in TSCII), sending to a local SMTP server, beside the real control panel `tavel`
// running on the same bus: it romanises the subject and starts the mailer on a selection.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "engine/charset.h"
#include "platform/bus/bus.h"
#include "platform/registry/registry.h"
#include "platform/testing/server_process.h"
#include "smtpmailer/settings/sender_store.h"
#include "smtpmailer/ui/password_store.h"
#include "ui/core/tamil_text.h"
#include "ui/engine_binding.h"
#include "ui/testing/ibus_desktop.h"
#include "ui/text8.h"

namespace tavel::smtpmailer {
namespace {

namespace fs = std::filesystem;

using ui::testing::IBusDesktop;

struct Received {
  std::vector<std::string> rcpt;
  std::string from, data;
};

// Waits for the server's first message.
std::optional<Received> FirstMessage(const testing::ServerProcess& server) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    Received r;
    bool complete = false;
    for (const std::string& line : server.RecordLines()) {
      const std::string kind = line.substr(0, 4);
      const std::string value = line.size() > 5 ? line.substr(5) : "";
      if (kind == "FROM") r.from = value;
      if (kind == "RCPT") r.rcpt.push_back(value);
      if (kind == "DATA") {
        r.data = testing::ServerProcess::FromHex(value);
        complete = true;
        break;
      }
    }
    if (complete) return r;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

// One desktop and one panel for the whole suite: this process keeps its first session bus.
struct SharedDesktop {
  std::unique_ptr<IBusDesktop> desktop;
  fs::path temp;
  std::optional<std::string> previousTmpdir;
  std::optional<tavel::testing::ChildProcess> panel;
  std::string failure;

  void Start() {
    if (const char* previous = std::getenv("TMPDIR")) previousTmpdir = previous;
    auto started = IBusDesktop::Start(TAVEL_IBUS_COMPONENT_DIR);
    if (!started) {
      failure = started.error().message;
      return;
    }
    desktop = std::move(*started);
    // The work file of the subject lives in the temporary folder both sides agree on.
    char scratch[] = "/tmp/tavel-mailer-e2e-XXXXXX";
    if (mkdtemp(scratch) == nullptr) {
      failure = "no scratch folder";
      return;
    }
    temp = scratch;
    setenv("TMPDIR", scratch, 1);
    setenv("LD_LIBRARY_PATH", TAVRTL_DIR, 1);
    setenv("TAVEL_MAILER_REPORT", "1", 1);

    // The panel starts its companions from its own folder and converts with the matrices
    // of its home: both are set up in the scratch folder.
    const fs::path home = temp / "home";
    const fs::path bin = temp / "bin";
    fs::create_directories(home);
    fs::create_directories(bin);
    for (const auto& entry : fs::directory_iterator(TAVEL_TEST_MATRICES)) {
      if (entry.path().extension() == ".mtx") fs::copy_file(entry.path(), home / entry.path().filename());
    }
    fs::copy_file(TAVEL_PANEL_PROGRAM, bin / "tavel");
    fs::create_symlink(TAVEL_MAILER_PROGRAM, bin / "tavel-mailer");
    setenv("TAVEL_HOME", home.c_str(), 1);
    auto startedPanel = desktop->StartProgram({(bin / "tavel").string()});
    if (!startedPanel) {
      failure = startedPanel.error().message;
      return;
    }
    panel.emplace(std::move(*startedPanel));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!platform::FindWindow("TTavelSetup") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!platform::FindWindow("TTavelSetup")) failure = "the control panel did not come up on the bus";
  }

  void Stop() {
    if (panel) {
      panel->Signal(SIGTERM);
      panel->Wait();
      panel.reset();
    }
    desktop.reset();
    std::error_code ignored;
    if (!temp.empty()) fs::remove_all(temp, ignored);
    if (previousTmpdir) {
      setenv("TMPDIR", previousTmpdir->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
};

SharedDesktop& Shared() {
  static SharedDesktop shared;
  return shared;
}

class MailerEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Shared().Start(); }
  static void TearDownTestSuite() { Shared().Stop(); }

  void SetUp() override {
    ASSERT_EQ(Shared().failure, "");
    desktop = Shared().desktop.get();
    panel = &*Shared().panel;
    server = std::make_unique<testing::ServerProcess>(TAVEL_TEST_PYTHON, TAVEL_TEST_SMTP_SERVER, "accept");
    ASSERT_NE(server->port(), 0);
    SenderSettings sender;
    sender.name = "Ravi";
    sender.email = "ravi@example.org";
    sender.smtpServer = "127.0.0.1";
    sender.port = std::to_string(server->port());
    sender.copyMe = true;
    auto user = registry::Registry::Open(registry::Root::CurrentUser);
    ASSERT_TRUE(SaveSenderSettings(user, sender));

    ASSERT_TRUE(ui::BindEngine(engine, TAVRTL_LIBRARY));
    ASSERT_TRUE(engine.SetEncoding(engine::kTscii));
    ASSERT_TRUE(engine.SetLayout(engine::kLayoutTavel));
  }

  void TearDown() override {
    if (mailer) {
      mailer->Signal(SIGTERM);
      mailer->Wait();
    } else if (desktop) {
      // A mailer the panel started is no child of ours: losing its display connection ends it.
      (void)desktop->Xdotool({"search", "--name", "^Quorel Mailer 3.0$", "windowkill"});
    }
  }

  void StartMailer(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{TAVEL_MAILER_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto started = desktop->StartProgram(argv);
    ASSERT_TRUE(started) << started.error().message;
    mailer.emplace(std::move(*started));
    FocusMailer();
  }
  void FocusMailer() {
    ASSERT_TRUE(desktop->Xdotool({"search", "--sync", "--onlyvisible", "--name", "Quorel Mailer 3.0", "windowfocus",
                                  "--sync"}));
  }
  // A mailer the panel started writes its lines to the panel's output, which it inherits.
  void Expect(const std::string& line) {
    ASSERT_TRUE(IBusDesktop::WaitForLine(mailer ? *mailer : *panel, line, seen)) << ::testing::PrintToString(seen);
  }
  void Keys(std::vector<std::string> keys) {
    keys.insert(keys.begin(), {"key", "--delay", "40"});
    ASSERT_TRUE(desktop->Xdotool(keys));
  }

  static std::string Headers(const std::string& subjectLine) {
    return "From: Ravi<ravi@example.org>\r\nTo: kumar@example.org\r\nCC: ,ravi@example.org\r\n" + subjectLine +
           "X-Mailer: Quorel Mailer 3.0 (Win32)\r\nMime-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=us-ascii\r\n\r\n";
  }

  IBusDesktop* desktop = nullptr;
  tavel::testing::ChildProcess* panel = nullptr;
  std::optional<tavel::testing::ChildProcess> mailer;
  std::unique_ptr<testing::ServerProcess> server;
  ui::EngineLink engine;
  std::vector<std::string> seen;
};

TEST_F(MailerEndToEnd, TamilTypedThroughTheEngineArrivesByteForByteWithARomanisedSubject) {
  StartMailer({"-T", "kumar@example.org"});
  Expect("focus Memo1");
  Keys({"shift+Tab"});
  Expect("focus Subject");
  // F12 switches Tamil mode on for the window; the space ends the word.
  Keys({"F12", "v", "a", "shift+n", "a", "k", "k", "a", "m", "space"});
  Keys({"Tab"});
  Expect("focus Memo1");
  Keys({"v", "a", "shift+n", "a", "k", "k", "a", "m", "space", "Return", "period", "Return", "F12", "R", "a", "v",
        "i"});
  Keys({"alt+f", "e"});
  Expect("status Setting subject to 7bit ASCII...");
  Expect("status Connecting to Mail Server");
  Expect("status Connected....Sending message.");
  Expect("status Message Sent Successfully !");
  Expect("sent ");

  const std::string word = *ui::Utf8ToTamil("வணக்கம் ", engine::kTscii);
  auto message = FirstMessage(*server);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->from, "ravi@example.org");
  EXPECT_EQ(message->rcpt, (std::vector<std::string>{"kumar@example.org", "ravi@example.org"}));
  // The subject as the panel's default romanisation writes it back into the work file.
  EXPECT_EQ(message->data, Headers("Subject: vaNakkam \r\n") + word + "\r\n.\r\nRavi\r\n");
}

TEST_F(MailerEndToEnd, TheControlPanelsMailSelectionSendsTheSelectedTextAsTheBody) {
  // Typed through the engine into a real field of another program, then selected there.
  auto field = desktop->StartProgram({TAVEL_QT_FIELD, "Letter"});
  ASSERT_TRUE(field) << field.error().message;
  ASSERT_TRUE(desktop->Xdotool({"search", "--sync", "--name", "^Letter$", "windowfocus", "--sync"}));
  std::vector<std::string> fieldSeen;
  ASSERT_TRUE(IBusDesktop::WaitForLine(*field, "ready ", fieldSeen));
  Keys({"F12", "i", "n", "i", "y", "a", "space", "v", "a", "shift+n", "a", "k", "k", "a", "m", "F12"});
  const std::string selection = *ui::Utf8ToTamil("இனிய வணக்கம்", engine::kTscii);
  ASSERT_TRUE(IBusDesktop::WaitForLine(*field, "text " + ui::EightBitToQString(selection).toStdString(), fieldSeen))
      << ::testing::PrintToString(fieldSeen);
  ASSERT_TRUE(desktop->Xdotool({"key", "--clearmodifiers", "ctrl+a"}));

  // As the engine's menu sends it: the panel copies the selection, writes it to a file and
  // starts the mailer beside itself with "-F<file> -X".
  platform::SendMessage("TTavelSetup", platform::kCommandMessage, 49008, 0);
  FocusMailer();
  Expect("focus Memo1");
  Keys({"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"});
  Expect("focus To");
  ASSERT_TRUE(desktop->Xdotool({"type", "--delay", "40", "kumar@example.org"}));
  Keys({"alt+f", "e"});
  Expect("sent ");

  auto message = FirstMessage(*server);
  ASSERT_TRUE(message);
  // Nothing was typed as the subject: the header is left out.
  EXPECT_EQ(message->data, Headers("") + selection + "\r\n");
  field->Signal(SIGTERM);
  field->Wait();
}

TEST(DesktopPasswordStore, ABusWithoutSecretServiceOffersNoStore) {
  auto bus = tavel::testing::PrivateSessionBus::Start();
  ASSERT_TRUE(bus) << bus.error().message;
  auto store = DesktopPasswordStore();
  EXPECT_FALSE(store->Available());
  EXPECT_FALSE(store->Lookup("mail.example.org", "ravi"));
  EXPECT_FALSE(store->Remember("mail.example.org", "ravi", "secret-word"));
}

}  // namespace
}  // namespace tavel::smtpmailer
