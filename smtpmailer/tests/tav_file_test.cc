/*
 * Tests the mailer's file and command-line handling. TavFileText and WriteTavFile write the To,
 * Cc, Bcc and Subject lines followed by the body, and ParseTavFile and ReadTavFile read them back.
 * ParseCommandLine splits the program's arguments into lettered options, and ApplyCommandLine
 * merges those options, and any files they name, into the form's fields. The last two tests cover
 * ResolveSenderSettings, which picks values from the user key, the machine key or the suite
 * settings, plus the setup helpers for saving, port checking and encoding display. File tests run
 * in a fresh mkdtemp directory.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "smtpmailer/core/command_line.h"
#include "smtpmailer/core/sender_settings.h"
#include "smtpmailer/core/tav_file.h"
#include "tavel/files.h"

namespace tavel::smtpmailer {
namespace {

class TavFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavel-smtp-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Writes the bytes under the test directory and returns the full path, ready to drop into a
  // command line.
  std::string Write(std::string_view name, std::string_view bytes) {
    const auto path = dir_ / name;
    EXPECT_TRUE(WriteFileAtomically(path, bytes).ok());
    return path.string();
  }
  std::filesystem::path dir_;
};

TEST_F(TavFileTest, WriteAndReadBack) {
  const MailFields fields{"a@b.c", "", "hidden@x.org", "\xC1\xA2 hi", "line 1\r\n\r\nlast without end"};
  // Each header is its name, a colon and the value with no space, ended by CRLF. The body follows
  // the Subject line directly and gets no line end added.
  EXPECT_EQ(TavFileText(fields),
            "To:a@b.c\r\nCc:\r\nBcc:hidden@x.org\r\nSubject:\xC1\xA2 hi\r\nline 1\r\n\r\nlast without end");
  const std::string path = (dir_ / "m.tav").string();
  ASSERT_TRUE(WriteTavFile(path, fields).ok());
  // Quotes around the name are stripped before opening, as they come from a command line.
  auto back = ReadTavFile("\"" + path + "\"");  // as a quoted command-line name
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->to, fields.to);
  EXPECT_EQ(back->cc, "");
  EXPECT_EQ(back->bcc, fields.bcc);
  EXPECT_EQ(back->subject, fields.subject);
  EXPECT_EQ(back->body, fields.body);
}

TEST_F(TavFileTest, HeaderLinesBodyRuleAndLongLines) {
  struct Case {
    std::string bytes;
    std::optional<std::string> to, cc, subject, body;
  };
  const std::string longLine(2000, 'x');
  // Line ends may be CRLF or LF. Headers are read by position: line one is To, two Cc, three Bcc
  // and four Subject, and a line counts only when it starts with its own name. The body is
  // everything from line five on and is absent when there are four lines or fewer.
  for (const Case& c : std::vector<Case>{
           // Four lines or fewer leave the body alone.
           {"To:a\r\nCc:b\r\nBcc:\r\nSubject:s\r\n", "a", "b", "s", std::nullopt},
           {"To:a\nCc:b\nBcc:c\nSubject:s\nbody\n", "a", "b", "s", "body"},
           // Headers are only taken on their own line numbers.
           {"Cc:b\r\nTo:a\r\nBcc:\r\nSubject:s\r\nx", std::nullopt, std::nullopt, "s", "x"},
           // A long line comes in pieces of 998 and the pieces count as lines.
           {"To:a\r\nCc:\r\nBcc:\r\nSubject:\r\n" + longLine, "a", "", "",
            std::string(998, 'x') + "\r\n" + std::string(998, 'x') + "\r\n" + std::string(4, 'x')},
           {"To:" + std::string(1000, 't') + "\r\nCc:c\r\n", std::string(995, 't'), std::nullopt,
            std::nullopt, std::nullopt}}) {
    // In the fourth case the 2000-byte line splits into 998, 998 and 4, joined with CRLF. In the
    // last case the 1003-byte To line splits into 998 and 5, so To keeps 995 "t"s. The 5-byte rest
    // becomes line two, which pushes "Cc:c" to line three, where it is not read as Cc.
    const OpenedTav t = ParseTavFile(c.bytes);
    EXPECT_EQ(t.to, c.to) << c.bytes.substr(0, 40);
    EXPECT_EQ(t.cc, c.cc) << c.bytes.substr(0, 40);
    EXPECT_EQ(t.subject, c.subject) << c.bytes.substr(0, 40);
    EXPECT_EQ(t.body, c.body) << c.bytes.substr(0, 40);
  }
}

TEST_F(TavFileTest, MissingFileMessageAndCaption) {
  auto missing = ReadTavFile((dir_ / "gone.tav").string());
  ASSERT_FALSE(missing.ok());
  // A missing file is reported as its path, " : " and the system's error text.
  EXPECT_EQ(missing.error().message, (dir_ / "gone.tav").string() + " : No such file or directory");
  // The caption drops the directory and only the last extension, so "to.amma.tav" becomes
  // "to.amma".
  EXPECT_EQ(CaptionFor("/home/u/Letters/to.amma.tav"), "to.amma - Quorel Mailer 3.0");
  EXPECT_EQ(CaptionFor("NewTavel.tav"), "NewTavel - Quorel Mailer 3.0");
}

TEST_F(TavFileTest, CommandLineOptions) {
  struct Case {
    std::string_view line;
    std::vector<CommandLineOption> options;
  };
  // Option letters are case-insensitive and stored in upper case. A value runs until the next
  // option, so hyphens inside a word stay, and it may follow the letter directly, as in
  // -Sfirst-second. A line with no leading option is one file name stored as F with its spaces
  // trimmed. A bare "-" or an empty line gives no options.
  for (const Case& c : std::initializer_list<Case>{
           {"-T ravi@x.org -S Hello -N", {{'T', "ravi@x.org"}, {'S', "Hello"}, {'N', ""}}},
           // The last option takes the rest of the line.
           {"-T ravi@x.org -S Hello", {{'T', "ravi@x.org"}, {'S', "Hello"}}},
           {"-t a@b -c c@d -b e@f -m two words", {{'T', "a@b"}, {'C', "c@d"}, {'B', "e@f"}, {'M', "two words"}}},
           {"-Sfirst-second -x y", {{'S', "first-second"}, {'X', "y"}}},
           {"-M a-b -N", {{'M', "a-b"}, {'N', ""}}},
           {"/tmp/letter.tav", {{'F', "/tmp/letter.tav"}}},
           {"  my letter.txt ", {{'F', "my letter.txt"}}},
           {"-", {}},
           {"", {}}}) {
    EXPECT_EQ(ParseCommandLine(c.line), c.options) << c.line;
  }
}

TEST_F(TavFileTest, ApplyingTheCommandLineReadsFiles) {
  const std::string tav = Write("msg.tav", "To:t@x\r\nCc:c@x\r\nBcc:\r\nSubject:From file\r\nbody line");
  const std::string text = Write("notes.txt", "plain\nbody\n");

  // The options fill To and Subject and leave the other fields empty; this line marks To read-only
  // and puts focus in the body.
  CommandLineResult r = ApplyCommandLine("-T locked@x.org -S Hi -N", {});
  EXPECT_EQ(r.fields, (MailFields{"locked@x.org", "", "", "Hi", ""}));
  EXPECT_TRUE(r.toReadOnly);
  EXPECT_TRUE(r.focusBody);

  // -T after -F replaces the To read from the file, while Cc, Subject and body from the file stay.
  // The opened file becomes currentFile, and To is not read-only here.
  r = ApplyCommandLine("-F " + tav + " -T override@x", {});
  EXPECT_EQ(r.fields, (MailFields{"override@x", "c@x", "", "From file", "body line"}));
  EXPECT_EQ(r.currentFile, tav);
  EXPECT_FALSE(r.toReadOnly);

  // A bare text file name fills the body with the file's text: LF line ends become CRLF and the
  // final one is dropped. The other passed-in fields keep their values and currentFile stays
  // empty.
  r = ApplyCommandLine(text, {"keep@x", "", "", "", "old"});
  EXPECT_EQ(r.fields, (MailFields{"keep@x", "", "", "", "plain\r\nbody"}));
  EXPECT_EQ(r.currentFile, "");

  // A missing file adds one error naming it but does not stop the remaining options, so the
  // subject is still set.
  r = ApplyCommandLine("-F " + (dir_ / "none.TAV").string() + " -S s", {});
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("none.TAV : "), std::string::npos);
  EXPECT_EQ(r.fields.subject, "s");

  // A line of spaces yields no options, so focusBody is false.
  EXPECT_FALSE(ApplyCommandLine("  ", {}).focusBody);
}

TEST(SenderSettingsTest, OwnKeyFirstThenMachineThenSuiteSettings) {
  const ValueMap user = {{"SenderName", std::string("Ravi")}, {"SenderEmail", std::string("r@x.org")},
                         {"SenderSMTP", std::string("smtp.x.org")}, {"SenderPort", std::string("587")},
                         {"CopyMe", std::string("false")}, {"AfterSending", uint32_t{2}}};
  const ValueMap machine = {{"SenderEmail", std::string("shared@x.org")}};
  auto suite = [](std::string_view name) -> std::string {
    if (name == "NameEnglish") return "Suite Name";
    if (name == "NameTamil") return "\xC1";
    if (name == "EmailAddress") return "suite@x.org";
    return "";
  };
  // AfterSending 2 reads back as PopUpMessage. The user's CopyMe "false" holds, because the user
  // key outranks the machine key and the suite.
  SenderSettings s = ResolveSenderSettings({user, machine, suite});
  EXPECT_EQ(s.name, "Ravi");
  EXPECT_EQ(s.port, "587");
  EXPECT_FALSE(s.copyMe);
  EXPECT_EQ(s.afterSending, AfterSending::PopUpMessage);
  EXPECT_TRUE(s.valid());

  s = ResolveSenderSettings({std::nullopt, machine, suite});
  EXPECT_EQ(s.email, "shared@x.org");
  EXPECT_TRUE(s.copyMe);  // unset in an existing key: as the dialog shows it

  s = ResolveSenderSettings({std::nullopt, std::nullopt, suite});
  // With no key at all the suite supplies the name, Tamil name and email, the port defaults to 25,
  // copyMe is off and the rest stay empty. Compare copyMe on when a key exists but leaves it
  // unset.
  EXPECT_EQ(s, (SenderSettings{"Suite Name", "\xC1", "suite@x.org", "", "25", false, AfterSending::DoNothing, ""}));

  s = ResolveSenderSettings({std::nullopt, std::nullopt, [](std::string_view) { return std::string(); }});
  EXPECT_FALSE(s.valid());
  EXPECT_FALSE(ResolveSenderSettings({ValueMap{}, std::nullopt, suite}).valid());  // own key wins even when empty
}

TEST(SenderSettingsTest, SetupValuesPortAndEncodingDisplay) {
  SenderSettings s{" Ravi ", "", " r@x.org\t", " smtp.x.org ", " 2525 ", true, AfterSending::CloseMailer, ""};
  // Saving trims spaces and tabs from the text values, stores CopyMe as the text "true" or
  // "false", and stores AfterSending as a number, with CloseMailer as 1.
  const ValueMap values = SenderSettingsValues(s);
  EXPECT_EQ(std::get<std::string>(values.at("SenderName")), "Ravi");
  EXPECT_EQ(std::get<std::string>(values.at("SenderEmail")), "r@x.org");
  EXPECT_EQ(std::get<std::string>(values.at("CopyMe")), "true");
  EXPECT_EQ(std::get<uint32_t>(values.at("AfterSending")), 1u);
  // A null suite function is accepted here because the user values supply everything read.
  EXPECT_EQ(ResolveSenderSettings({values, std::nullopt, nullptr}).smtpServer, "smtp.x.org");
  s.email = "  ";
  EXPECT_EQ(CheckSetup(s), "You must enter a valid email address !");

  struct PortCase {
    std::string_view text;
    int port;  // 0: refused
  };
  // SmtpPort trims spaces, takes empty text as 25 and accepts 1 to 65535. Zero, larger values,
  // trailing letters and a sign are refused.
  for (const PortCase& c : std::initializer_list<PortCase>{
           {"", 25}, {" 587 ", 587}, {"65535", 65535}, {"0", 0}, {"70000", 0}, {"25a", 0}, {"-1", 0}}) {
    auto port = SmtpPort(c.text);
    EXPECT_EQ(port.ok() ? *port : 0, c.port) << c.text;
  }

  // A known code gives a name and a font. 49206 has neither, so the label is followed by nothing
  // and the font is empty.
  EXPECT_EQ(EncodingStatusText(49202), "Character Set : TSCII");
  EXPECT_EQ(EncodingDisplayFor(49205).font, "Quorel-Fixed");
  EXPECT_EQ(EncodingDisplayFor(49201).font, "Tavel-Text");
  EXPECT_EQ(EncodingDisplayFor(49203).name, "TAB");
  EXPECT_EQ(EncodingStatusText(49206), "Character Set : ");
  EXPECT_EQ(EncodingDisplayFor(49206).font, "");
}

}  // namespace
}  // namespace tavel::smtpmailer
