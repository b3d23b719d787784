/*
 * Checks PrepareMail, which turns the form's fields and the sender settings into the envelope
 * sender, the envelope recipient list and the header-plus-body text. Also checks
 * EnvelopeAddresses, which splits one field into bare addresses, and ReactionFor, which maps each
 * transport event to what the window shows: the status line, the message box and whether the send
 * is finished. Sender builds the settings the tests share, differing only in whether the sender
 * gets a copy.
 */
#include "smtpmailer/core/outgoing.h"

#include <gtest/gtest.h>

namespace tavel::smtpmailer {
namespace {

SenderSettings Sender(bool copyMe) {
  SenderSettings s;
  s.name = "Ravi Kumar";
  s.email = "ravi@example.org";
  s.copyMe = copyMe;
  return s;
}

TEST(PrepareMailTest, HeadersEnvelopeAndBody) {
  const MailFields fields{"amma@example.org", "", "secret@example.org", "Vanakkam",
                          "\xC1\xA2 line\r\n.dot line\r\n\r\nlast"};
  const PreparedMail mail = PrepareMail(fields, Sender(true));
  EXPECT_EQ(mail.from, "ravi@example.org");
  EXPECT_EQ(mail.recipients,
            (std::vector<std::string>{"amma@example.org", "ravi@example.org", "secret@example.org"}));
  // Body bytes pass through unchanged, including the line starting with a dot and the blank line,
  // and a CRLF is appended after "last".
  EXPECT_EQ(mail.data,
            "From: Ravi Kumar<ravi@example.org>\r\n"
            "To: amma@example.org\r\n"
            "CC: ,ravi@example.org\r\n"
            "Subject: Vanakkam\r\n"
            "X-Mailer: Quorel Mailer 3.0 (Win32)\r\n"
            "Mime-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=us-ascii\r\n"
            "\r\n"
            "\xC1\xA2 line\r\n.dot line\r\n\r\nlast\r\n");
  EXPECT_EQ(mail.data.find("secret"), std::string::npos);
}

TEST(PrepareMailTest, EmptySubjectAndCcWithoutCopyAndInjectedLines) {
  const MailFields fields{"a@x.org", "", "", "", ""};
  // An empty subject drops the Subject header entirely. Without copyMe the Cc header is still
  // written, empty.
  EXPECT_EQ(PrepareMail(fields, Sender(false)).data,
            "From: Ravi Kumar<ravi@example.org>\r\nTo: a@x.org\r\nCC: \r\n"
            "X-Mailer: Quorel Mailer 3.0 (Win32)\r\nMime-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=us-ascii\r\n\r\n");
  // A line break smuggled into a field cannot start a header of its own.
  const MailFields injected{"a@x.org\r\nBcc: evil@x.org", "", "", "Hi\nX-Spam: yes", ""};
  const PreparedMail mail = PrepareMail(injected, Sender(false));
  // Each CR and each LF in a header value becomes a space. The CRLF before Bcc therefore yields
  // two spaces, and the lone LF in the subject yields one.
  EXPECT_NE(mail.data.find("To: a@x.org  Bcc: evil@x.org\r\n"), std::string::npos);
  EXPECT_NE(mail.data.find("Subject: Hi X-Spam: yes\r\n"), std::string::npos);
  EXPECT_TRUE(mail.recipients.empty());  // the broken entry is no address
}

TEST(PrepareMailTest, EnvelopeAddressesOfAField) {
  struct Case {
    std::string_view field;
    std::vector<std::string> addresses;
  };
  // Commas and semicolons both separate entries and surrounding spaces are trimmed. Angle brackets
  // select the address, a comma inside a quoted display name does not split, and empty entries are
  // dropped.
  for (const Case& c : std::initializer_list<Case>{
           {"a@x.org", {"a@x.org"}},
           {" a@x.org , b@y.org;c@z.org ", {"a@x.org", "b@y.org", "c@z.org"}},
           {"Amma <amma@x.org>", {"amma@x.org"}},
           {"\"Kumar, Ravi\" <ravi@x.org>, b@y.org", {"ravi@x.org", "b@y.org"}},
           {",,", {}},
           {"", {}}}) {
    EXPECT_EQ(EnvelopeAddresses(c.field), c.addresses) << c.field;
  }
}

TEST(EventReactionTest, EachEventAsTheWindowShowsIt) {
  struct Case {
    SmtpEvent event;
    AfterSending after;
    std::string_view status, box;
    bool finished;
  };
  // Status events only fill the status line and leave the send running. Success shows a box only
  // when the after-sending choice is PopUpMessage. The other kinds end the send;
  // ConnectionRequired and InvalidHost show a box with an empty status line.
  for (const Case& c : std::initializer_list<Case>{
           {{SmtpEventKind::Status, "250 OK"}, AfterSending::DoNothing, "250 OK", "", false},
           {{SmtpEventKind::Success, ""}, AfterSending::DoNothing, "Message Sent Successfully !", "", true},
           {{SmtpEventKind::Success, ""}, AfterSending::PopUpMessage, "Message Sent Successfully !",
            "Message Sent Successfully !", true},
           {{SmtpEventKind::ConnectionFailed, "x"}, AfterSending::DoNothing,
            "Cannot Establish Connection with Mail Server. Send Aborted !", "", true},
           {{SmtpEventKind::Failure, "RCPT failed: 550"}, AfterSending::DoNothing, "RCPT failed: 550", "Failure", true},
           {{SmtpEventKind::ConnectionRequired, ""}, AfterSending::DoNothing, "", "Connection Required !", true},
           {{SmtpEventKind::InvalidHost, ""}, AfterSending::DoNothing, "",
            "A connection could not be established with your SMTP server. You may want to check the SMTP "
            "setting. Click \"amaippu\" and enter your SMTP server name.",
            true}}) {
    const EventReaction r = ReactionFor(c.event, c.after);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.box, c.box);
    EXPECT_EQ(r.finished, c.finished);
    // unlockTo is set for Success and for no other kind.
    EXPECT_EQ(r.unlockTo, c.event.kind == SmtpEventKind::Success);
  }
}

}  // namespace
}  // namespace tavel::smtpmailer
