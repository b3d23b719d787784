// The mailer window's decisions: may a send start, the course of a send, saving names.
#include "smtpmailer/ui/mailer_logic.h"

#include <gtest/gtest.h>

namespace tavel::smtpmailer {
namespace {

// CheckSend treats a whitespace-only To as empty, as the "  " case shows. A default
// SenderSettings, with no email set, fails the sender check.
TEST(MailerLogicTest, SendStartsOnlyWithARecipientAndASenderAddress) {
  SenderSettings valid;
  valid.email = "ravi@example.org";
  const SenderSettings invalid;
  EXPECT_EQ(CheckSend("kumar@example.org", valid), SendCheck::Go);
  EXPECT_EQ(CheckSend("  ", valid), SendCheck::NoRecipient);
  // The recipient is checked first: an empty To never opens the setup dialog.
  EXPECT_EQ(CheckSend("", invalid), SendCheck::NoRecipient);
  EXPECT_EQ(CheckSend("kumar@example.org", invalid), SendCheck::SenderInvalid);
}

// One MailerLogic object is carried through three sends in turn. statusTexts keeps, in order, each
// ShowStatus text and each event text seen while a send runs.
TEST(MailerLogicTest, ASendEndsOnItsFinalEventAndIgnoresLaterOnes) {
  MailerLogic logic(2);
  logic.LockTo();
  logic.SendStarted();
  logic.ShowStatus("Connecting to Mail Server");
  logic.OnEvent({SmtpEventKind::Status, "220 ready"}, AfterSending::DoNothing);
  EXPECT_TRUE(logic.sending());
  const EventReaction failed = logic.OnEvent({SmtpEventKind::Failure, "535 refused"}, AfterSending::DoNothing);
  EXPECT_TRUE(failed.finished);
  EXPECT_EQ(failed.box, "Failure");
  EXPECT_FALSE(logic.sending());
  // LockTo locked To before the send, and a Failure leaves it locked.
  EXPECT_TRUE(logic.toReadOnly()) << "only a successful send unlocks To";
  // A late event of a finished send changes nothing.
  EXPECT_FALSE(logic.OnEvent({SmtpEventKind::Success, ""}, AfterSending::DoNothing).finished);
  EXPECT_EQ(logic.statusTexts(), (std::vector<std::string>{"Connecting to Mail Server", "220 ready", "535 refused"}));

  // A Failure whose text is kSendCancelled still finishes the send, but its box is empty, so no
  // message box is raised. The status shows the cancel text itself.
  logic.SendStarted();
  const EventReaction cancelled =
      logic.OnEvent({SmtpEventKind::Failure, std::string(kSendCancelled)}, AfterSending::DoNothing);
  EXPECT_TRUE(cancelled.finished);
  EXPECT_EQ(cancelled.box, "");
  EXPECT_EQ(logic.status(), kSendCancelled);

  // Success unlocks To and sets a fixed status text, even though the event's own text is empty.
  logic.SendStarted();
  EXPECT_TRUE(logic.OnEvent({SmtpEventKind::Success, ""}, AfterSending::DoNothing).finished);
  EXPECT_FALSE(logic.toReadOnly());
  EXPECT_EQ(logic.status(), "Message Sent Successfully !");
}

// The encoding code follows the encoding by the same offset in both cases: 2 gives 49202, and 5
// gives 49205.
TEST(MailerLogicTest, EncodingCodesAndSaveNames) {
  MailerLogic logic(2);
  EXPECT_EQ(logic.encodingCode(), 49202);
  logic.SetEncoding(5);
  EXPECT_EQ(logic.encodingCode(), 49205);
  EXPECT_EQ(logic.encoding(), 5);

  // With no current file, even a plain save asks for a name, the dialog starts empty, and the
  // caption uses "NewTavel". Once a file is set, only a save-as asks, and the caption uses the
  // file's name without its folder or its .tav extension.
  EXPECT_TRUE(logic.SaveAsksForName(false));
  EXPECT_EQ(logic.SaveDialogName(), "");
  EXPECT_EQ(logic.caption(), "NewTavel - Quorel Mailer 3.0");
  logic.SetCurrentFile("/home/ravi/letters/amma.tav");
  EXPECT_FALSE(logic.SaveAsksForName(false));
  EXPECT_TRUE(logic.SaveAsksForName(true));
  EXPECT_EQ(logic.SaveDialogName(), "/home/ravi/letters/amma.tav");
  EXPECT_EQ(logic.caption(), "amma - Quorel Mailer 3.0");
}

}  // namespace
}  // namespace tavel::smtpmailer
