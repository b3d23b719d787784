// The bus form of the control panel against a stand-in panel in a process of its own.
#include "smtpmailer/panel/bus_control_panel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/testing/testing.h"

namespace tavel::smtpmailer {
namespace {

// A private session bus is started, so the panel found is only the receiver this test starts.
// TMPDIR points into a temporary directory, so DefaultSubjectWorkFile gives dir/mailer_s there.
TEST(BusControlPanelTest, SubjectIsRomanisedByTheRunningPanelOnly) {
  auto bus = testing::PrivateSessionBus::Start();
  ASSERT_TRUE(bus) << bus.error().message;
  testing::TempDir dir;
  setenv("TMPDIR", dir.path().c_str(), 1);
  const std::filesystem::path file = DefaultSubjectWorkFile();
  EXPECT_EQ(file, dir.path() / "mailer_s");

  BusControlPanel panel;
  SubjectConversion none = ConvertSubject(panel, file, "subject", 49201);
  EXPECT_FALSE(none.converted);
  EXPECT_EQ(none.message, kPanelNotRunningMessage);
  EXPECT_EQ(none.subject, "subject");

  {
    // The receiver prints "ready" only after registering its window class, so reading that line
    // first keeps the conversion from racing the registration. It rewrites the file as encoding,
    // colon and upper-cased text, giving 49203:KAALAI VANAKKAM.
    auto receiver = testing::ChildProcess::Start({SMTP_PANEL_RECEIVER, file.string()});
    ASSERT_TRUE(receiver) << receiver.error().message;
    ASSERT_EQ(receiver->ReadLine(10000), "ready");
    SubjectConversion r = ConvertSubject(panel, file, "kaalai vanakkam", 49203);
    EXPECT_TRUE(r.converted) << r.message;
    EXPECT_EQ(r.subject, "49203:KAALAI VANAKKAM");
  }  // the receiver is killed here
  // The panel's exit is noticed only after the kill, so this polls Present up to 100 times 50 ms
  // (five seconds) before expecting a refusal again.
  for (int i = 0; i < 100 && panel.Present(); ++i) usleep(50000);
  EXPECT_FALSE(ConvertSubject(panel, file, "again", 49201).converted);
}

}  // namespace
}  // namespace tavel::smtpmailer
