// tavel-mailer as a real program on a desktop of its own (Xvfb, private bus, IBus with the
// engine in TSCII), sending to a local SMTP server, with a stand-in control panel on the
// bus that romanises the subject as "<encoding code>:<text with its ASCII in upper case>".
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "engine/charset.h"
#include "platform/registry/registry.h"
#include "platform/testing/server_process.h"
#include "smtpmailer/settings/sender_store.h"
#include "smtpmailer/ui/password_store.h"
#include "tavel/text.h"
#include "ui/core/tamil_text.h"
#include "ui/engine_binding.h"
#include "ui/testing/ibus_desktop.h"

namespace tavel::smtpmailer {
namespace {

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

class MailerEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* previous = std::getenv("TMPDIR")) previousTmpdir = previous;
    auto started = IBusDesktop::Start(TAVEL_IBUS_COMPONENT_DIR);
    ASSERT_TRUE(started) << started.error().message;
    desktop = std::move(*started);
    // The work file of the subject lives in the temporary folder both sides agree on.
    char scratch[] = "/tmp/tavel-mailer-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(scratch), nullptr);
    temp = scratch;
    setenv("TMPDIR", scratch, 1);
    setenv("LD_LIBRARY_PATH", TAVRTL_DIR, 1);
    setenv("TAVEL_MAILER_REPORT", "1", 1);

    auto receiver = tavel::testing::ChildProcess::Start({SMTP_PANEL_RECEIVER, (temp / "mailer_s").string()});
    ASSERT_TRUE(receiver) << receiver.error().message;
    panel.emplace(std::move(*receiver));
    ASSERT_EQ(panel->ReadLine(10000), "ready");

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
    }
    if (panel) {
      panel->Signal(SIGTERM);
      panel->Wait();
    }
    std::error_code ignored;
    if (!temp.empty()) std::filesystem::remove_all(temp, ignored);
    if (previousTmpdir) {
      setenv("TMPDIR", previousTmpdir->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

  void StartMailer(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{TAVEL_MAILER_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto started = desktop->StartProgram(argv);
    ASSERT_TRUE(started) << started.error().message;
    mailer.emplace(std::move(*started));
    ASSERT_TRUE(desktop->Xdotool({"search", "--sync", "--onlyvisible", "--name", "Quorel Mailer 3.0", "windowfocus",
                                  "--sync"}));
  }
  void Expect(const std::string& line) {
    ASSERT_TRUE(IBusDesktop::WaitForLine(*mailer, line, seen)) << ::testing::PrintToString(seen);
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

  std::unique_ptr<IBusDesktop> desktop;
  std::filesystem::path temp;
  std::optional<std::string> previousTmpdir;
  std::optional<tavel::testing::ChildProcess> panel;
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
  EXPECT_EQ(message->data,
            Headers("Subject: 49202:" + UpperCase(word) + "\r\n") + word + "\r\n.\r\nRavi\r\n");
}

TEST_F(MailerEndToEnd, TheControlPanelsMailSelectionSendsTheSelectedTextAsTheBody) {
  const std::string selection = *ui::Utf8ToTamil("இனிய பொங்கல்\r\nநல்வாழ்த்துகள்", engine::kTscii);
  const auto file = temp / "selection_s";
  std::ofstream(file, std::ios::binary) << selection;
  // As the control panel starts it: "-F" + the file's name + " -X".
  StartMailer({"-F" + file.string(), "-X"});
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
