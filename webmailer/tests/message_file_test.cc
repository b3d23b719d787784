/*
 * Exercises the saved-message layer: building message text, reading files back by extension,
 * parsing the two on-disk layouts, quoted-printable decoding, the caption, the non-ASCII check and
 * the save-or-discard decision. Files live in a TempDir and are read with Book(), so a known
 * address comes back as contact text; ConfirmDiscard is driven through ScriptedPrompts, which
 * records every prompt it answers.
 */
#include "webmailer/core/message_file.h"

#include <gtest/gtest.h>

#include "platform/testing/testing.h"

namespace tavel::webmailer {
namespace {

using testing::TempDir;

const MessageSender kSender{"Ravi Kumar", "ravi@example.org"};

// The entry is an address, a comma and display text; a message to that address reads back as the
// text after the comma, leading space kept.
ContactBook Book() {
  ContactBook book;
  book.station = {"news@nuvofm.com, \xBE\xA1 (News Desk)"};
  return book;
}

TEST(MessageFileTest, WritesTheHeadersThenTheBody) {
  // The subject loses its surrounding spaces and tab, and the body gains a final CRLF; the header
  // block ends with a bare LF after X-Unsent, then the CRLF blank line.
  EXPECT_EQ(MessageFileText(kSender, "news@nuvofm.com", "  \xC1\xA2 hello \t", "line 1\r\nline 2"),
            "From: \"Ravi Kumar\" <ravi@example.org>\r\n"
            "To: news@nuvofm.com\r\n"
            "Subject: \xC1\xA2 hello\r\n"
            "MIME-Version: 1.0\r\n"
            "Content-Type: text/plain;\r\n"
            "\tcharset=\"x-user-defined\"\r\n"
            "X-Priority: 3\r\n"
            "X-MSMail-Priority: Normal\r\n"
            "X-Unsent: 1\n\r\n"
            "line 1\r\nline 2\r\n");
}

TEST(MessageFileTest, EveryMailExtensionRoundTripsAndTavIsReadTheOldWay) {
  TempDir dir;
  const std::string body = "\xC1\xA2\xC4 first\r\n\r\nafter a blank line";
  // The uppercase name shows that the extension match ignores case.
  for (const char* name : {"m.tavl", "m.eml", "m.sta", "m.TAVL"}) {
    const auto path = dir.path() / name;
    ASSERT_TRUE(WriteMessageFile(path, kSender, "news@nuvofm.com", "Subj", body).ok());
    auto opened = ReadMessageFile(path, Book());
    ASSERT_TRUE(opened.ok()) << name;
    EXPECT_EQ(opened->recipient, " \xBE\xA1 (News Desk)") << name;  // the contact's display text
    EXPECT_EQ(opened->subject, "Subj") << name;
    EXPECT_EQ(opened->body, body) << name;
    EXPECT_TRUE(opened->appendedLines.empty());
  }
  // The same bytes under ".tav" are read as the SMTP mailer's format.
  const auto tav = dir.path() / "m.tav";
  // In this layout, recipient and subject keep the space after the colon and there is no body;
  // lines after the fourth are appended, and the fifth written line is Content-Type.
  ASSERT_TRUE(WriteMessageFile(tav, kSender, "x@y.org", "Subj", "body").ok());
  auto old = ReadMessageFile(tav, Book());
  ASSERT_TRUE(old.ok());
  EXPECT_FALSE(old->body.has_value());
  EXPECT_EQ(old->recipient, " x@y.org");
  EXPECT_EQ(old->subject, " Subj");
  EXPECT_EQ(old->appendedLines.front(), "Content-Type: text/plain;");
}

TEST(MessageFileTest, ReadsTheSmtpMailersFormat) {
  struct Case {
    std::string_view bytes;
    std::optional<std::string> recipient, subject;
    std::vector<std::string> appended;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"To:a@b.c\r\nCc:\r\nBcc:\r\nSubject:Hi there\r\nline1\r\nline2", "a@b.c", "Hi there",
            {"line1", "line2"}},
           {"To:a@b.c\r\nSubject:short", "a@b.c", "short", {}},  // fewer than four lines
           {"", std::nullopt, std::nullopt, {}},
           {"Cc:x\r\nBcc:y\r\nZ\r\nW\r\nfifth\n", std::nullopt, std::nullopt, {"fifth"}}}) {
    // Recipient and subject are found by prefix within the first four lines, not by position, so
    // the last case finds neither; a trailing newline adds no empty appended line.
    const OpenedMessage m = ParseMessageFile(c.bytes, true, Book());
    EXPECT_EQ(m.recipient, c.recipient) << c.bytes;
    EXPECT_EQ(m.subject, c.subject) << c.bytes;
    EXPECT_EQ(m.appendedLines, c.appended) << c.bytes;
  }
}

TEST(MessageFileTest, HeaderQuirksAndQuotedPrintableBodies) {
  struct Case {
    std::string_view bytes;
    std::optional<std::string> recipient, subject, body;
  };
  for (const Case& c : std::initializer_list<Case>{
           // "To:" anywhere in a header line sets the recipient, from its fifth character.
           {"X-To: someone@x.org\r\n\r\nb", ": someone@x.org", std::nullopt, "b"},
           // A subject that holds "To:" stays a subject.
           {"To: a@b.c\r\nSubject: To: Ravi\r\n\r\n", "a@b.c", "To: Ravi", ""},
           // Soft line break joins lines; =XX becomes its byte; stray "=" stays.
           {"Subject: q\r\n\r\nab=\r\ncd =41=e2 =zz 100%=\r\n", std::nullopt, "q", "abcd A\xE2 =zz 100%="},
           {"Subject:  x  \n\nunix\nlines", std::nullopt, "x", "unix\r\nlines"},
           // No blank line: headers only, the body stays as it is.
           {"To: a@b.c", "a@b.c", std::nullopt, std::nullopt}}) {
    // Here header values are trimmed, bare-LF blank lines also end the headers, body LFs come back
    // as CRLF, and an empty body after the blank line is "" rather than absent.
    const OpenedMessage m = ParseMessageFile(c.bytes, false, Book());
    EXPECT_EQ(m.recipient, c.recipient) << c.bytes;
    EXPECT_EQ(m.subject, c.subject) << c.bytes;
    EXPECT_EQ(m.body, c.body) << c.bytes;
  }
  // An "=" without two hex digits after it stays literal; lowercase hex such as =e2 above is
  // decoded.
  EXPECT_EQ(DecodeQuotedPrintable("=4"), "=4");
  EXPECT_EQ(DecodeQuotedPrintable("end="), "end=");
}

TEST(MessageFileTest, MissingFileIsAnErrorValue) {
  TempDir dir;
  auto opened = ReadMessageFile(dir.path() / "gone.tavl", Book());
  ASSERT_FALSE(opened.ok());
  EXPECT_NE(opened.error().message.find("gone.tavl"), std::string::npos);
  // The caption is a fixed title, a dash, and the file name without its folder.
  EXPECT_EQ(CaptionFor(dir.path() / "note.eml"), "Nuvoyudan Tamizil... - note.eml");
}

TEST(MessageFileTest, TamilBytesDecideTheConversionOffered) {
  // Only bytes from 0x80 up count; 0x7F is still plain ASCII.
  EXPECT_FALSE(HasTamilBytes("plain ASCII ~\x7F"));
  EXPECT_TRUE(HasTamilBytes("ascii then \x80"));
  EXPECT_TRUE(HasTamilBytes("\xFF"));
}

// Answers each prompt with a preset value and appends a tag to asked, so the order of prompts can
// be checked.
struct ScriptedPrompts : DiscardPrompts {
  SaveAnswer save = SaveAnswer::Cancel;
  bool loseOk = false;
  bool saveOk = false;
  std::string asked;
  SaveAnswer AskSaveChanges() override {
    asked += "save?";
    return save;
  }
  bool ConfirmLoseChanges() override {
    asked += "lose?";
    return loseOk;
  }
  bool SaveMessage() override {
    asked += "write";
    return saveOk;
  }
};

TEST(ConfirmDiscardTest, Decisions) {
  struct Case {
    bool modified;
    SaveAnswer save;
    bool loseOk, saveOk;
    bool result;
    std::string_view asked;
  };
  // Unmodified text is dropped with no prompt; Cancel keeps it; after No the result is
  // ConfirmLoseChanges, after Yes it is SaveMessage, so loseOk matters only after No and saveOk
  // only after Yes.
  for (const Case& c : std::initializer_list<Case>{
           {false, SaveAnswer::Cancel, false, false, true, ""},
           {true, SaveAnswer::Cancel, true, true, false, "save?"},
           {true, SaveAnswer::No, true, false, true, "save?lose?"},
           {true, SaveAnswer::No, false, true, false, "save?lose?"},
           {true, SaveAnswer::Yes, false, true, true, "save?write"},
           {true, SaveAnswer::Yes, true, false, false, "save?write"}}) {  // cancelled or failed
    ScriptedPrompts prompts;
    prompts.save = c.save;
    prompts.loseOk = c.loseOk;
    prompts.saveOk = c.saveOk;
    EXPECT_EQ(ConfirmDiscard(c.modified, prompts), c.result);
    EXPECT_EQ(prompts.asked, c.asked);
  }
}

}  // namespace
}  // namespace tavel::webmailer
