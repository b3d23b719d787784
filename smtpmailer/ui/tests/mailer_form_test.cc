// The mailer's window offscreen, with a stand-in transport, control panel and password
// store: the setup dialog, the course of a send and its texts, and what a refused login
// leaves behind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>

#include "engine/charset.h"
#include "platform/registry/registry.h"
#include "smtpmailer/settings/sender_store.h"
#include "smtpmailer/ui/mailer_form.h"
#include "smtpmailer/ui/password_dialog.h"
#include "smtpmailer/ui/setup_form.h"
#include "tavel/files.h"
#include "tavel/text.h"
#include "ui/core/engine_link.h"
#include "ui/core/tamil_text.h"
#include "ui/testing/window_test.h"
#include "ui/text8.h"

namespace tavel::smtpmailer {
namespace {

using ui::MessageAnswer;
using ui::testing::Find;

// Leaves the work file as it is, and records which encoding it was asked to convert from.
class StandInPanel final : public ControlPanel {
 public:
  // A test sets this false to make the mailer see no control panel running.
  bool present = true;
  // Every encoding the mailer asked to romanise from, in call order.
  std::vector<uint32_t> asked;
  bool Present() override { return present; }
  // Reports success without touching the work file, so the subject is sent as it was typed.
  bool RomaniseWorkFile(uint32_t encoding) override {
    asked.push_back(encoding);
    return true;
  }
};

// Keeps passwords in memory under the key server + "|" + user, such as "mail.example.org|ravi".
// Setting available to false makes it act like a desktop with no secret store.
class MemoryPasswords final : public PasswordStore {
 public:
  bool available = true;
  std::map<std::string, std::string> kept;
  bool Available() override { return available; }
  std::optional<std::string> Lookup(const std::string& server, const std::string& user) override {
    auto it = kept.find(server + "|" + user);
    if (it == kept.end()) return std::nullopt;
    return it->second;
  }
  Status Remember(const std::string& server, const std::string& user, const std::string& password) override {
    // Overwrites any earlier password for the same login and never fails.
    kept[server + "|" + user] = password;
    return Ok();
  }
  // Erasing a key that is not there does nothing.
  void Forget(const std::string& server, const std::string& user) override { kept.erase(server + "|" + user); }
};

// Records what it was asked to send and answers with a script of events.
struct ScriptedTransport {
  // Guards the three vectors, because the transport runs during the send while the test thread
  // reads them afterwards.
  std::mutex mutex;
  std::vector<SmtpServer> servers;
  std::vector<PreparedMail> mails;
  std::vector<SmtpEvent> script;

  // Records the server and the mail, and copies the script while holding the lock. It then plays
  // every event to the sink outside the lock, so changing script affects only the next send.
  void operator()(const SmtpServer& server, const PreparedMail& mail, const SmtpEventSink& events) {
    std::vector<SmtpEvent> replies;
    {
      std::lock_guard lock(mutex);
      servers.push_back(server);
      mails.push_back(mail);
      replies = script;
    }
    for (const auto& e : replies) events(e);
  }
};

class MailerFormTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    workFile = std::filesystem::temp_directory_path() / ("mailer_s_" + std::to_string(getpid()));
    panel = std::make_shared<StandInPanel>();
    passwords = std::make_shared<MemoryPasswords>();
    transport = std::make_shared<ScriptedTransport>();
    // Every test starts without sender settings of its own.
    auto user = registry::Registry::Open(registry::Root::CurrentUser);
    (void)user.DeleteKey(kSenderKey);
  }
  void TearDown() override {
    std::filesystem::remove(workFile);
    WindowTest::TearDown();
  }

  // Builds a shown mailer whose services all point at the fixture's objects. The file chooser logs
  // (save, preset) and returns chosenFile. The password prompt logs whether Remember was offered,
  // sets remember from rememberTyped and returns typedPassword; a nullopt there acts as a
  // cancelled prompt.
  std::unique_ptr<TMailer> Mailer(std::string commandLine = "") {
    TMailer::Services s;
    // The lambda holds its own shared_ptr, so the transport lives as long as any copy of the
    // function.
    s.transport = [t = transport](const SmtpServer& server, const PreparedMail& mail, const SmtpEventSink& events) {
      (*t)(server, mail, events);
    };
    s.panel = panel;
    s.subjectWorkFile = workFile;
    s.passwords = passwords;
    s.chooseFile = [this](bool save, const QString&, const QString& preset) {
      chooserCalls.push_back({save, preset});
      return chosenFile;
    };
    s.askPassword = [this](const SenderSettings&, bool canRemember, bool& remember) -> std::optional<std::string> {
      offeredRemember.push_back(canRemember);
      remember = rememberTyped;
      return typedPassword;
    };
    auto form = std::make_unique<TMailer>(program(), engine, std::move(commandLine), std::move(s));
    // Set before show so the status bar starts with TSCII, as
    // AnEngineEncodingChangeKeepsTheTypedBytes expects.
    form->EncodingChanged(engine::kTscii);
    form->show();
    return form;
  }

  static void StoreSender(SenderSettings s) {
    auto user = registry::Registry::Open(registry::Root::CurrentUser);
    ASSERT_TRUE(SaveSenderSettings(user, s));
  }
  static SenderSettings Ravi() {
    SenderSettings s;
    s.name = "Ravi";
    s.email = "ravi@example.org";
    s.smtpServer = "mail.example.org";
    s.copyMe = true;
    return s;
  }

  // Clicks Send and waits for the worker's final event.
  static bool SendAndWait(TMailer& form) {
    // The spy is made before the click, so a finish signal raised during the click is not missed.
    QSignalSpy finished(&form, &TMailer::sendFinished);
    Find<QToolButton>(&form, "sbSend")->click();
    // A send refused before it starts, for example one with no recipient, leaves sending() false.
    // Returning false then skips a five-second wait that would only time out.
    if (!form.logic().sending()) return false;
    return finished.wait(5000);
  }

  ui::EngineLink engine;
  std::filesystem::path workFile;
  std::shared_ptr<StandInPanel> panel;
  std::shared_ptr<MemoryPasswords> passwords;
  std::shared_ptr<ScriptedTransport> transport;
  std::optional<std::string> typedPassword = "secret-word";
  bool rememberTyped = false;
  std::vector<bool> offeredRemember;
  std::vector<std::pair<bool, QString>> chooserCalls;
  QString chosenFile;
};

// Runs `fill` on the modal dialog of the next event loop turn.
template <typename Dialog, typename F>
void OnNextDialog(F fill) {
  // A zero-delay timer runs once control reaches an event loop, which is the modal dialog's own
  // loop after the code under test opens it. An ASSERT inside ends only this lambda.
  QTimer::singleShot(0, [fill] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    fill(dialog);
  });
}

// The first OK has no address: one refusal is shown, answered OK, and the dialog stays open. The
// second OK, with the address set, stores the settings.
TEST_F(MailerFormTest, SetupDialogStoresWhatItShowsNextTime) {
  auto form = Mailer();
  answers.Answer(MessageAnswer::kOk);  // the refused empty address
  OnNextDialog<TSetupForm>([](TSetupForm* d) {
    // The spaces around the name, and the one after the address, are absent from what is stored,
    // as expected shows.
    Find<QLineEdit>(d, "SenderName")->setText("  Ravi  ");
    ui::SetEncodedText(Find<QLineEdit>(d, "SenderNameTamil"), *ui::Utf8ToTamil("ரவி", engine::kTscii),
                       engine::kTscii);
    Find<QLineEdit>(d, "SenderSMTP")->setText("mail.example.org");
    Find<QLineEdit>(d, "SenderPort")->setText("587");
    Find<QLineEdit>(d, "SenderUser")->setText("ravi");
    Find<QCheckBox>(d, "CopyMe")->setChecked(true);
    Find<QComboBox>(d, "AfterSending")->setCurrentIndex(2);
    Find<QPushButton>(d, "OKBtn")->click();
    EXPECT_TRUE(d->isVisible()) << "an empty address keeps the dialog open";
    Find<QLineEdit>(d, "SenderEmail")->setText("ravi@example.org ");
    Find<QPushButton>(d, "OKBtn")->click();
  });
  form->sbSetupClick();
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].text, "You must enter a valid email address !");

  SenderSettings expected;
  expected.name = "Ravi";
  expected.nameTamil = *ui::Utf8ToTamil("ரவி", engine::kTscii);
  expected.email = "ravi@example.org";
  expected.smtpServer = "mail.example.org";
  expected.port = "587";
  expected.user = "ravi";
  expected.copyMe = true;
  expected.afterSending = AfterSending::PopUpMessage;
  const auto user = registry::Registry::Open(registry::Root::CurrentUser);
  const auto machine = registry::Registry::Open(registry::Root::LocalMachine);
  EXPECT_EQ(LoadSenderSettings(user, machine, [](std::string_view) { return std::string(); }), expected);

  // Opened again, it shows the stored values; Cancel writes nothing.
  OnNextDialog<TSetupForm>([&](TSetupForm* d) {
    // The reopened dialog must show exactly what was stored, including the trimmed name and the
    // Tamil bytes.
    EXPECT_EQ(d->Entered(), expected);
    Find<QLineEdit>(d, "SenderName")->setText("changed");
    Find<QPushButton>(d, "CancelBtn")->click();
  });
  form->sbSetupClick();
  // The registry still holds the first name, because Cancel never calls the Saver.
  EXPECT_EQ(LoadSenderSettings(registry::Registry::Open(registry::Root::CurrentUser), machine,
                               [](std::string_view) { return std::string(); })
                .name,
            "Ravi");
}

TEST_F(MailerFormTest, SendShowsEachEventTextInOrderAndSendsTheMessage) {
  StoreSender(Ravi());
  // Each transport status appears in the order it arrives. Before them come two texts from the
  // mailer itself, and one more follows Success, as the expected list below shows.
  transport->script = {{SmtpEventKind::Status, "220 mail.example.org ESMTP"},
                       {SmtpEventKind::Status, std::string(kConnectedSending)},
                       {SmtpEventKind::Status, "250 OK"},
                       {SmtpEventKind::Success, ""}};
  auto form = Mailer();
  const std::string typedSubject = *ui::Utf8ToTamil("வணக்கம்", engine::kTscii);
  MailFields fields;
  fields.to = "kumar@example.org";
  fields.subject = typedSubject;
  fields.body = *ui::Utf8ToTamil("நலமா?", engine::kTscii) + "\r\n.\r\nRavi";
  form->SetFields(fields);

  ASSERT_TRUE(SendAndWait(*form));
  // The panel is asked exactly once for this send.
  EXPECT_EQ(panel->asked, std::vector<uint32_t>{49202});
  EXPECT_EQ(form->logic().statusTexts(),
            (std::vector<std::string>{"Setting subject to 7bit ASCII...", "Connecting to Mail Server",
                                      "220 mail.example.org ESMTP", "Connected....Sending message.", "250 OK",
                                      "Message Sent Successfully !"}));
  EXPECT_EQ(Find<QLabel>(form.get(), "StatusPanel0")->text(), "Message Sent Successfully !");
  EXPECT_TRUE(Find<QToolButton>(form.get(), "sbSend")->isEnabled());
  EXPECT_TRUE(answers.asked.empty()) << answers.asked.front().text;

  ASSERT_EQ(transport->mails.size(), 1u);
  const PreparedMail& mail = transport->mails[0];
  EXPECT_EQ(mail.from, "ravi@example.org");
  // With copyMe set, the sender's address is added as a recipient after the To address, and the CC
  // header lists it after a leading comma.
  EXPECT_EQ(mail.recipients, (std::vector<std::string>{"kumar@example.org", "ravi@example.org"}));
  // The stand-in panel left the work file as typed; the body goes as its bytes.
  EXPECT_EQ(mail.data, "From: Ravi<ravi@example.org>\r\nTo: kumar@example.org\r\nCC: ,ravi@example.org\r\n"
                       "Subject: " + typedSubject + "\r\nX-Mailer: Quorel Mailer 3.0 (Win32)\r\n"
                       "Mime-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n" +
                       fields.body + "\r\n");
  EXPECT_EQ(transport->servers[0].host, "mail.example.org");
  // The stored port is empty, so the send uses port 25. With no login set, the server is given no
  // user.
  EXPECT_EQ(transport->servers[0].port, 25);
  EXPECT_TRUE(transport->servers[0].user.empty());
}

// Romaniser replaces the work file with text that includes the typed subject's byte count. This
// shows that the mailer wrote the typed subject there and then read the panel's result back.
TEST_F(MailerFormTest, TheSubjectTheControlPanelWroteIsSentShownAndSaved) {
  StoreSender(Ravi());
  transport->script = {{SmtpEventKind::Success, ""}};
  struct Romaniser final : ControlPanel {
    std::filesystem::path file;
    bool Present() override { return true; }
    bool RomaniseWorkFile(uint32_t) override {
      auto typed = ReadWholeFile(file);
      return typed && WriteFileAtomically(file, "vaNakkam (" + std::to_string(typed->size()) + ")");
    }
  };
  auto romaniser = std::make_shared<Romaniser>();
  romaniser->file = workFile;
  TMailer::Services s;
  s.transport = [t = transport](const SmtpServer& a, const PreparedMail& b, const SmtpEventSink& c) { (*t)(a, b, c); };
  s.panel = romaniser;
  s.subjectWorkFile = workFile;
  s.passwords = passwords;
  TMailer form(program(), engine, "", s);
  form.EncodingChanged(engine::kTscii);
  form.show();
  const std::string typed = *ui::Utf8ToTamil("வணக்கம்", engine::kTscii);
  form.SetFields({"kumar@example.org", "", "", typed, "body"});
  ASSERT_TRUE(SendAndWait(form));
  const std::string romanised = "vaNakkam (" + std::to_string(typed.size()) + ")";
  EXPECT_NE(transport->mails.at(0).data.find("Subject: " + romanised + "\r\n"), std::string::npos);
  // The romanised subject also replaces the typed one in the Subject field.
  EXPECT_EQ(form.Fields().subject, romanised);

  const auto saved = std::filesystem::path(program().userHome()) / "romanised.tav";
  form.logic().SetCurrentFile(saved.string());
  form.SaveClick(false);
  // The saved layout is four header lines, each ending in CRLF, then the body with no line end
  // added.
  EXPECT_EQ(*ReadWholeFile(saved), "To:kumar@example.org\r\nCc:\r\nBcc:\r\nSubject:" + romanised + "\r\nbody");
}

// SlowPanel blocks the romanising step until the test releases it, so the click must return while
// that step is still running.
TEST_F(MailerFormTest, TheWindowStaysResponsiveWhileThePanelAndTheServerWork) {
  StoreSender(Ravi());
  transport->script = {{SmtpEventKind::Success, ""}};
  // A panel that answers only when the test lets it.
  struct SlowPanel final : ControlPanel {
    std::promise<void> release;
    // The shared future is taken once from the promise. After set_value, the blocked call and
    // every later call return at once.
    std::shared_future<void> released{release.get_future().share()};
    bool Present() override { return true; }
    bool RomaniseWorkFile(uint32_t) override {
      released.wait();
      return true;
    }
  };
  auto slow = std::make_shared<SlowPanel>();
  TMailer::Services s;
  s.transport = [t = transport](const SmtpServer& a, const PreparedMail& b, const SmtpEventSink& c) { (*t)(a, b, c); };
  s.panel = slow;
  s.subjectWorkFile = workFile;
  s.passwords = passwords;
  TMailer form(program(), engine, "", s);
  form.show();
  form.SetFields({"kumar@example.org", "", "", "vanakkam", "body"});
  QSignalSpy finished(&form, &TMailer::sendFinished);
  Find<QToolButton>(&form, "sbSend")->click();
  // The click has returned while the panel still works: the window is served meanwhile.
  QCoreApplication::processEvents();
  EXPECT_TRUE(form.logic().sending());
  EXPECT_FALSE(Find<QToolButton>(&form, "sbSend")->isEnabled());
  EXPECT_EQ(form.logic().status(), kConvertingSubject);
  // A second Send meanwhile starts nothing; Stop ends this one before it reaches the server.
  form.sbSendClick();
  auto* stop = form.findChild<QAction*>("mnuStop");
  ASSERT_TRUE(stop->isEnabled());
  // Stop is triggered while the panel is still blocked. After the release, the send finishes with
  // false without calling the transport.
  stop->trigger();
  slow->release.set_value();
  ASSERT_TRUE(finished.wait(5000));
  // The sendFinished argument is false for a stopped send.
  EXPECT_EQ(finished.takeFirst().at(0).toBool(), false);
  EXPECT_TRUE(transport->mails.empty());
  EXPECT_EQ(form.logic().status(), kSendCancelled);
  EXPECT_TRUE(answers.asked.empty()) << "a stopped send is no failure to report";
  EXPECT_TRUE(Find<QToolButton>(&form, "sbSend")->isEnabled());
  EXPECT_FALSE(stop->isEnabled());

  // The panel answers at once now; the next send goes through.
  ASSERT_TRUE(SendAndWait(form));
  EXPECT_EQ(transport->mails.size(), 1u);
  // The test ends only after WaitForSendsToEnd reports, within five seconds, that no send is still
  // running.
  EXPECT_TRUE(WaitForSendsToEnd(std::chrono::seconds(5)));
}

// With no panel, the mailer warns once with kPanelNotRunningMessage, answered OK here, and still
// sends with the subject as typed.
TEST_F(MailerFormTest, WithoutTheControlPanelTheSubjectGoesAsTyped) {
  StoreSender(Ravi());
  transport->script = {{SmtpEventKind::Success, ""}};
  panel->present = false;
  auto form = Mailer();
  form->SetFields({"kumar@example.org", "", "", "vanakkam", ""});
  answers.Answer(MessageAnswer::kOk);
  ASSERT_TRUE(SendAndWait(*form));
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].text, kPanelNotRunningMessage);
  EXPECT_NE(transport->mails.at(0).data.find("Subject: vanakkam\r\n"), std::string::npos);
}

// An empty To gives kNoRecipient, and nothing is sent.
TEST_F(MailerFormTest, NothingIsSentWithoutRecipientOrSenderAddress) {
  auto form = Mailer();
  form->SetFields({"", "", "", "s", "b"});
  answers.Answer(MessageAnswer::kOk);
  Find<QToolButton>(form.get(), "sbSend")->click();
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].text, kNoRecipient);

  // No sender address: the box, then the setup dialog (cancelled here).
  form->SetFields({"kumar@example.org", "", "", "s", "b"});
  answers.Answer(MessageAnswer::kOk);
  OnNextDialog<TSetupForm>([](TSetupForm* d) { d->reject(); });
  Find<QToolButton>(form.get(), "sbSend")->click();
  ASSERT_EQ(answers.asked.size(), 2u);
  EXPECT_EQ(answers.asked[1].title, kSenderInvalidTitle);
  // Neither refusal reached the transport, and Send is enabled again.
  EXPECT_TRUE(transport->mails.empty());
  EXPECT_TRUE(Find<QToolButton>(form.get(), "sbSend")->isEnabled());
}

// Three sends use one login. The first asks for the password and keeps it, since rememberTyped is
// set. The second uses the kept password without asking and, when refused, forgets it. The third
// asks again and succeeds without keeping it.
TEST_F(MailerFormTest, RefusedLoginEnablesSendAgainAndForgetsTheRememberedPassword) {
  SenderSettings s = Ravi();
  s.user = "ravi";
  s.port = "587";
  StoreSender(s);
  transport->script = {{SmtpEventKind::Status, "220 ready"},
                       {SmtpEventKind::Failure, "Login denied"}};
  // Remember is ticked on the first prompt.
  rememberTyped = true;
  auto form = Mailer();
  form->SetFields({"kumar@example.org", "", "", "s", "b"});

  answers.Answer(MessageAnswer::kOk);  // "Failure"
  ASSERT_TRUE(SendAndWait(*form));
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].text, "Failure");
  EXPECT_TRUE(Find<QToolButton>(form.get(), "sbSend")->isEnabled());
  EXPECT_TRUE(form->findChild<QAction*>("mnuSend")->isEnabled());
  EXPECT_FALSE(form->logic().sending());
  EXPECT_EQ(offeredRemember, std::vector<bool>{true});
  ASSERT_EQ(transport->servers.size(), 1u);
  EXPECT_EQ(transport->servers[0].user, "ravi");
  EXPECT_EQ(transport->servers[0].password, "secret-word");
  // The stored port text "587" becomes the number 587.
  EXPECT_EQ(transport->servers[0].port, 587);
  // Kept when typed, and the status panel never showed it.
  for (const auto& text : form->logic().statusTexts()) EXPECT_EQ(text.find("secret-word"), std::string::npos);

  // The next send takes the remembered password without asking; refused again, it is
  // forgotten so that the one after asks anew.
  ASSERT_EQ(passwords->kept.count("mail.example.org|ravi"), 1u);
  answers.Answer(MessageAnswer::kOk);
  ASSERT_TRUE(SendAndWait(*form));
  // Still one prompt: the second send took the kept password.
  EXPECT_EQ(offeredRemember.size(), 1u);
  EXPECT_TRUE(passwords->kept.empty());

  // Now the login is accepted.
  transport->script = {{SmtpEventKind::Success, ""}};
  rememberTyped = false;
  ASSERT_TRUE(SendAndWait(*form));
  // Because the password was forgotten, this send asked again.
  EXPECT_EQ(offeredRemember.size(), 2u);
  EXPECT_EQ(form->logic().status(), "Message Sent Successfully !");
  // Nothing is kept, because Remember was not ticked this time.
  EXPECT_TRUE(passwords->kept.empty());
}

// With no secret store, the prompt offers no Remember. A cancelled prompt, where typedPassword is
// empty, ends the send before anything reaches the transport.
TEST_F(MailerFormTest, NoSecretStoreDisablesRememberAndACancelledPasswordSendsNothing) {
  SenderSettings s = Ravi();
  s.user = "ravi";
  StoreSender(s);
  passwords->available = false;
  rememberTyped = true;
  typedPassword.reset();
  auto form = Mailer();
  form->SetFields({"kumar@example.org", "", "", "s", "b"});
  Find<QToolButton>(form.get(), "sbSend")->click();
  EXPECT_EQ(offeredRemember, std::vector<bool>{false});
  EXPECT_FALSE(form->logic().sending());
  EXPECT_TRUE(Find<QToolButton>(form.get(), "sbSend")->isEnabled());
  EXPECT_TRUE(transport->mails.empty());

  // Built with canRemember false, the dialog keeps its checkbox disabled, and remember() stays
  // false even when the box is ticked in code.
  TPasswordForm dialog("ravi", "mail.example.org", false);
  auto* remember = Find<QCheckBox>(&dialog, "RememberPassword");
  remember->setChecked(true);
  EXPECT_FALSE(remember->isEnabled());
  EXPECT_FALSE(dialog.remember());
}

// Each command line is applied when the form is first shown. -N makes To read-only, -F reads the
// body from the named file, and the title stays that of an unnamed message.
TEST_F(MailerFormTest, CommandLineFillsTheFieldsOnFirstShowing) {
  const auto body = std::filesystem::path(program().userHome()) / "selection_s";
  std::ofstream(body, std::ios::binary) << "line one\r\nline two";
  struct Case {
    std::string line;
    MailFields fields;
    bool toLocked;
  };
  const Case cases[] = {
      {"-T kumar@example.org -S Vanakkam -N", {"kumar@example.org", "", "", "Vanakkam", ""}, true},
      // The last option keeps the rest of the line as its value.
      {"-T kumar@example.org -S Vanakkam", {"kumar@example.org", "", "", "Vanakkam", ""}, false},
      {"-F" + body.string() + " -X", {"", "", "", "", "line one\r\nline two"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto form = Mailer(c.line);
    EXPECT_EQ(form->Fields(), c.fields);
    EXPECT_EQ(Find<QLineEdit>(form.get(), "To")->isReadOnly(), c.toLocked);
    EXPECT_EQ(form->windowTitle(), "NewTavel - Quorel Mailer 3.0");
  }
}

// With no panel running and none installed, the mailer asks about it once. The Yes answer opens
// one item on the desktop.
TEST_F(MailerFormTest, AMissingControlPanelIsStartedOrOfferedForDownload) {
  // No control panel runs here, and none is installed beside the test.
  answers.Answer(MessageAnswer::kYes);
  StartControlPanelIfMissing();
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].text, ui::NotInstalledQuestion("Quorel Tavel not installed", "tavel").text);
  EXPECT_EQ(desktop->opened.size(), 1u);
}

// Switching to the Tavel encoding changes the code and the status label. The fields' bytes are
// kept as they were, not converted.
TEST_F(MailerFormTest, AnEngineEncodingChangeKeepsTheTypedBytes) {
  auto form = Mailer();
  const std::string subject = *ui::Utf8ToTamil("பொங்கல்", engine::kTscii);
  form->SetFields({"kumar@example.org", "", "", subject, subject});
  EXPECT_EQ(Find<QLabel>(form.get(), "StatusPanel1")->text(), "Character Set : TSCII");
  form->EncodingChanged(engine::kTavel);
  EXPECT_EQ(form->logic().encodingCode(), 49201);
  EXPECT_EQ(Find<QLabel>(form.get(), "StatusPanel1")->text(), "Character Set : Tavel");
  EXPECT_EQ(form->Fields().subject, subject);
  EXPECT_EQ(form->Fields().body, subject);
}

// Save on a new message asks for a name with an empty preset. The chooser returns an empty name,
// and the file is still written under kNewFileName, which the test then removes.
TEST_F(MailerFormTest, SaveAndOpenKeepTheBytesAndAskBeforeLosingChanges) {
  auto form = Mailer();
  const std::string subject = *ui::Utf8ToTamil("பொங்கல்", engine::kTscii);
  const std::string body = *ui::Utf8ToTamil("இனிய வாழ்த்துகள்", engine::kTscii) + "\r\nRavi";
  form->SetFields({"kumar@example.org", "a@b.c", "", subject, body});
  const auto file = std::filesystem::path(program().userHome()) / "pongal.tav";
  // A new message asks for a name; the cancelled dialog still writes, to the new name.
  form->SaveClick(false);
  ASSERT_EQ(chooserCalls.size(), 1u);
  EXPECT_EQ(chooserCalls[0], std::make_pair(true, QString()));
  EXPECT_TRUE(std::filesystem::exists(kNewFileName));
  std::filesystem::remove(kNewFileName);

  chosenFile = QString::fromStdString(file.string());
  // Save As asks even for a named message. The window title then takes the file's stem, pongal.
  form->SaveClick(true);
  EXPECT_EQ(*ReadWholeFile(file), "To:kumar@example.org\r\nCc:a@b.c\r\nBcc:\r\nSubject:" + subject + "\r\n" + body);
  EXPECT_EQ(form->windowTitle(), "pongal - Quorel Mailer 3.0");
  // Once named, Save asks no more.
  form->SaveClick(false);
  EXPECT_EQ(chooserCalls.size(), 2u);

  // Clear after an edit asks; No keeps the file as it was.
  Find<QLineEdit>(form.get(), "Bcc")->setModified(true);
  // With Bcc marked modified, Clear asks whether to save. No clears the fields and leaves the file
  // untouched.
  answers.Answer(MessageAnswer::kNo);
  form->ClearClick();
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].text, "Do you want to save the changes?");
  EXPECT_EQ(form->Fields(), MailFields{});

  form->OpenFile(QString::fromStdString(file.string()));
  EXPECT_EQ(form->Fields(), (MailFields{"kumar@example.org", "a@b.c", "", subject, body}));
  // A file of four lines leaves the body as it is.
  const auto shortFile = std::filesystem::path(program().userHome()) / "short.tav";
  std::ofstream(shortFile, std::ios::binary) << "To:x@y.z\r\nCc:\r\nBcc:\r\nSubject:hi\r\n";
  form->OpenFile(QString::fromStdString(shortFile.string()));
  // Only the four header lines were present, so the body keeps its earlier text.
  EXPECT_EQ(form->Fields(), (MailFields{"x@y.z", "", "", "hi", body}));
  EXPECT_EQ(form->windowTitle(), "short - Quorel Mailer 3.0");
}

}  // namespace
}  // namespace tavel::smtpmailer
