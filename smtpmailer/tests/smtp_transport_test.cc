// Sends through a real SMTP server started for each test on a free loopback port.
#include "smtpmailer/net/smtp_transport.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>

#include "platform/testing/server_process.h"

namespace tavel::smtpmailer {
namespace {

// What the server recorded of one message.
struct Received {
  // Each field holds the value of the record line with that tag; rcpt keeps every RCPT value in
  // order.
  std::string helo, tls, auth, from;
  std::vector<std::string> rcpt;
  std::string data;
};

class SmtpServerProcess {
 public:
  explicit SmtpServerProcess(const std::string& mode)
      : process_(TAVEL_TEST_PYTHON, TAVEL_TEST_SMTP_SERVER, mode) {}
  int port() const { return process_.port(); }

  // Each record line is a four-letter tag, a separator and a value. A HELO line starts a new
  // message and the other tags fill in the latest one, so lines before the first HELO are skipped.
  // DATA values are hex and are decoded back to the exact bytes.
  std::vector<Received> Messages() const {
    std::vector<Received> messages;
    for (const std::string& line : process_.RecordLines()) {
      const std::string kind = line.substr(0, 4);
      const std::string value = line.size() > 5 ? line.substr(5) : "";
      if (kind == "HELO") messages.emplace_back().helo = value;
      if (messages.empty()) continue;
      if (kind == "CRYP") messages.back().tls = value;
      if (kind == "AUTH") messages.back().auth = value;
      if (kind == "FROM") messages.back().from = value;
      if (kind == "RCPT") messages.back().rcpt.push_back(value);
      if (kind == "DATA") messages.back().data = testing::ServerProcess::FromHex(value);
    }
    return messages;
  }

 private:
  testing::ServerProcess process_;
};

struct Outcome {
  std::vector<SmtpEvent> events;
  // Calls back() on events, so it needs at least one event; the tests that read it first assert
  // events is non-empty or expect a final event.
  const SmtpEvent& last() const { return events.back(); }
  bool SawStatus(std::string_view text) const {
    for (const auto& e : events) {
      if (e.kind == SmtpEventKind::Status && e.text == text) return true;
    }
    return false;
  }
};

// SendMail reports through a callback. This collects every event in order, so a test can check the
// final one and any status seen on the way.
Outcome Send(const SmtpServer& server, const PreparedMail& mail) {
  Outcome outcome;
  SendMail(server, mail, [&](const SmtpEvent& e) { outcome.events.push_back(e); });
  return outcome;
}

// Only host and port are set; every other SmtpServer field keeps its default.
SmtpServer At(std::string host, int port) {
  SmtpServer server;
  server.host = std::move(host);
  server.port = port;
  return server;
}

// copyMe is on, so the sender's address is also an envelope recipient, as the RCPT checks expect.
SenderSettings Sender() {
  SenderSettings s;
  s.name = "Ravi";
  s.email = "ravi@example.org";
  s.copyMe = true;
  return s;
}

TEST(SmtpTransportTest, DeliversEnvelopeAndMessageByteForByte) {
  SmtpServerProcess server("accept");
  ASSERT_GT(server.port(), 0) << "test SMTP server did not start";
  const MailFields fields{"amma@example.org, appa@example.org", "", "hidden@example.org", "Vanakkam",
                          "\xC1\xA2\xC4 Tamil bytes\r\n.starts with a dot\r\n.\r\nend"};
  const PreparedMail mail = PrepareMail(fields, Sender());
  const Outcome outcome = Send(At("127.0.0.1", server.port()), mail);
  ASSERT_FALSE(outcome.events.empty());
  EXPECT_EQ(outcome.last().kind, SmtpEventKind::Success) << outcome.last().text;
  EXPECT_TRUE(outcome.SawStatus("Connected....Sending message."));

  const auto messages = server.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].helo, "tavelmailer");
  EXPECT_EQ(messages[0].from, "ravi@example.org");
  // The envelope order is the To addresses, then the copied sender, then the Bcc address, which
  // appears in no header.
  EXPECT_EQ(messages[0].rcpt, (std::vector<std::string>{"amma@example.org", "appa@example.org",
                                                        "ravi@example.org", "hidden@example.org"}));
  // Dot-stuffed on the wire and restored by the server: the lines arrive as written.
  EXPECT_EQ(messages[0].data, mail.data);
  EXPECT_EQ(messages[0].data,
            "From: Ravi<ravi@example.org>\r\nTo: amma@example.org, appa@example.org\r\n"
            "CC: ,ravi@example.org\r\nSubject: Vanakkam\r\nX-Mailer: Quorel Mailer 3.0 (Win32)\r\n"
            "Mime-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n"
            "\xC1\xA2\xC4 Tamil bytes\r\n.starts with a dot\r\n.\r\nend\r\n");
}

TEST(SmtpTransportTest, ASendWaitingForASilentServerEndsWhenCancelled) {
  // A server that takes the connection and never greets.
  int silent = socket(AF_INET, SOCK_STREAM, 0);
  // Binding port 0 lets the system pick a free loopback port, and getsockname reads it back.
  // listen lets the connection complete, but nothing ever accepts or writes, so the client waits
  // for a greeting that never comes.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(silent, 1), 0);
  getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len);

  std::atomic<bool> cancel = false;
  SmtpServer server = At("127.0.0.1", ntohs(addr.sin_port));
  // The 60-second timeout is far longer than the 300 ms before cancel is set. Ending as a Failure
  // with kSendCancelled therefore shows that the send checked cancelled rather than running into
  // the timeout.
  server.timeoutSeconds = 60;
  server.cancelled = [&] { return cancel.load(); };
  std::thread user([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel = true;
  });
  const Outcome outcome = Send(server, PrepareMail({"a@example.org", "", "", "s", "b"}, Sender()));
  user.join();
  close(silent);
  EXPECT_EQ(outcome.last().kind, SmtpEventKind::Failure);
  EXPECT_EQ(outcome.last().text, kSendCancelled);
}

TEST(SmtpTransportTest, RefusalsAndUnreachableServersGiveTheirEvents) {
  SmtpServerProcess refusing("refuse");
  ASSERT_GT(refusing.port(), 0);
  const PreparedMail mail = PrepareMail({"a@example.org", "", "", "s", "b"}, Sender());

  // The refusal comes back as a Failure event and the server records no message.
  Outcome refused = Send(At("127.0.0.1", refusing.port()), mail);
  EXPECT_EQ(refused.last().kind, SmtpEventKind::Failure) << refused.last().text;
  EXPECT_TRUE(refusing.Messages().empty());

  // A port nobody listens on: bind one, then let it go.
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // Binding without listen reserves a free port only to learn its number. Once it is closed,
  // connecting there is refused, which is reported as ConnectionFailed.
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
  const int closedPort = ntohs(addr.sin_port);
  close(probe);
  EXPECT_EQ(Send(At("127.0.0.1", closedPort), mail).last().kind, SmtpEventKind::ConnectionFailed);

  // Names under .invalid never resolve, so this gives InvalidHost. The 10-second connect timeout
  // bounds the attempt.
  SmtpServer unknown = At("no-such-host.invalid", 25);
  unknown.connectTimeoutSeconds = 10;
  EXPECT_EQ(Send(unknown, mail).last().kind, SmtpEventKind::InvalidHost);
  // A host string containing "@" and "/" also ends as InvalidHost.
  EXPECT_EQ(Send(At("user@evil.example/x", 25), mail).last().kind, SmtpEventKind::InvalidHost);
}

// With a user and password set, a server without STARTTLS makes the send fail before anything is
// delivered. No event text contains the password.
TEST(SmtpTransportTest, ALoginIsNeverSentWithoutEncryption) {
  SmtpServerProcess server("accept");  // offers no STARTTLS
  ASSERT_GT(server.port(), 0);
  SmtpServer withLogin = At("127.0.0.1", server.port());
  withLogin.user = "ravi";
  withLogin.password = "pa55-secret";
  const Outcome outcome = Send(withLogin, PrepareMail({"a@example.org", "", "", "s", "b"}, Sender()));
  EXPECT_EQ(outcome.last().kind, SmtpEventKind::Failure);
  for (const auto& e : outcome.events) EXPECT_EQ(e.text.find("pa55-secret"), std::string::npos);
  EXPECT_TRUE(server.Messages().empty());
}

// EventForCurlCode takes a libcurl result code. Zero is success, and the other listed codes map to
// the kinds shown.
TEST(SmtpTransportTest, CurlCodesMapToEvents) {
  EXPECT_EQ(EventForCurlCode(0), SmtpEventKind::Success);
  EXPECT_EQ(EventForCurlCode(6), SmtpEventKind::InvalidHost);        // could not resolve
  EXPECT_EQ(EventForCurlCode(7), SmtpEventKind::ConnectionFailed);   // could not connect
  EXPECT_EQ(EventForCurlCode(28), SmtpEventKind::ConnectionFailed);  // timed out
  EXPECT_EQ(EventForCurlCode(52), SmtpEventKind::ConnectionRequired);
  EXPECT_EQ(EventForCurlCode(55), SmtpEventKind::Failure);
}

}  // namespace
}  // namespace tavel::smtpmailer

namespace tavel::smtpmailer {
namespace {

// A throw-away self-signed certificate for "localhost", made fresh for the test.
class TlsServerTest : public ::testing::Test {
 protected:
  // The directory is made unique per process with the pid. openssl writes an unencrypted key
  // (-nodes) and a one-day certificate whose CN and subjectAltName are localhost, so a client that
  // connects by that name can verify it against cert.pem. The variables are set in this process
  // before any SmtpServerProcess is built, so a child started by a test inherits them.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("smtp-tls-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost"
        " -addext subjectAltName=DNS:localhost -days 1 -keyout '" +
        (dir_ / "key.pem").string() + "' -out '" + (dir_ / "cert.pem").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make a certificate";
    setenv("TAVEL_TEST_TLS_DIR", dir_.c_str(), 1);
    setenv("TAVEL_TEST_SMTP_USER", "ravi", 1);
    setenv("TAVEL_TEST_SMTP_PASSWORD", kPassword, 1);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Connects by the name localhost so that it matches the certificate, and trusts cert.pem through
  // caFile.
  SmtpServer WithLogin(int port, const char* password) const {
    SmtpServer server = At("localhost", port);
    server.user = "ravi";
    server.password = password;
    server.caFile = (dir_ / "cert.pem").string();
    return server;
  }
  // True when any event's text contains the secret; used to check that a password never appears in
  // reported text.
  static bool Leaks(const Outcome& outcome, const std::string& secret) {
    for (const auto& e : outcome.events) {
      if (e.text.find(secret) != std::string::npos) return true;
    }
    return false;
  }

  static constexpr char kPassword[] = "s3cret-pa55word";
  std::filesystem::path dir_;
};

TEST_F(TlsServerTest, DeliversOverStartTlsWithLogin) {
  SmtpServerProcess server("tls");
  ASSERT_GT(server.port(), 0) << "test SMTP server did not start";
  const PreparedMail mail = PrepareMail({"amma@example.org", "", "", "Vanakkam", "body"}, Sender());
  const Outcome outcome = Send(WithLogin(server.port(), kPassword), mail);
  ASSERT_FALSE(outcome.events.empty());
  EXPECT_EQ(outcome.last().kind, SmtpEventKind::Success) << outcome.last().text;
  EXPECT_FALSE(Leaks(outcome, kPassword));

  const auto messages = server.Messages();
  ASSERT_EQ(messages.size(), 1u);
  // tls "yes" and auth "ravi" are the server's record that the session was encrypted and which
  // login it accepted.
  EXPECT_EQ(messages[0].tls, "yes");
  EXPECT_EQ(messages[0].auth, "ravi");
  EXPECT_EQ(messages[0].from, "ravi@example.org");
  EXPECT_EQ(messages[0].data, mail.data);
}

TEST_F(TlsServerTest, WrongPasswordOrUntrustedCertificateDeliversNothing) {
  SmtpServerProcess server("tls");
  ASSERT_GT(server.port(), 0);
  const PreparedMail mail = PrepareMail({"amma@example.org", "", "", "s", "b"}, Sender());

  // A refused login is a failure (a stall would end as ConnectionFailed at the timeout).
  const Outcome refused = Send(WithLogin(server.port(), "wrong-pa55word"), mail);
  EXPECT_EQ(refused.last().kind, SmtpEventKind::Failure) << refused.last().text;
  EXPECT_FALSE(Leaks(refused, "wrong-pa55word"));

  // Without the test's certificate the client trusts only the system's authorities.
  SmtpServer untrusted = WithLogin(server.port(), kPassword);
  // Clearing caFile leaves only the system authorities, which cannot verify this self-signed
  // certificate. Any non-Success kind is accepted here, and the 3-second connect timeout bounds
  // the attempt.
  untrusted.caFile.clear();
  untrusted.connectTimeoutSeconds = 3;
  const Outcome rejected = Send(untrusted, mail);
  EXPECT_NE(rejected.last().kind, SmtpEventKind::Success);
  EXPECT_FALSE(Leaks(rejected, kPassword));

  // Neither the refused login nor the unverified connection delivered a message.
  EXPECT_TRUE(server.Messages().empty());
}

}  // namespace
}  // namespace tavel::smtpmailer
