/*
 * Checks the gateway helpers that need no network. MessageForm turns an outgoing message into an
 * ordered list of name and value fields, and CheckRecipientAddress screens the recipient.
 * ParseUpdateReply reads the update server's bracketed reply, and GatewayHosts builds endpoint
 * URLs from settings. The romaniser is passed in as a function, so tests can make it echo its
 * input or fail.
 */
#include "webmailer/core/gateway.h"

#include <gtest/gtest.h>

namespace tavel::webmailer {
namespace {

const ClientIdentification kId{"Ver 0.1.0.0", "1.2.3.4", "5.6.7.8", "Linux 6.1"};

// Returns the value of the first field with that name, or "<missing>", so an absent field cannot
// be mistaken for an empty value.
std::string ValueOf(const Form& form, std::string_view name) {
  for (const auto& field : form) {
    if (field.name == name) return field.value;
  }
  return "<missing>";
}

// A romaniser that shows what it was given.
const Romaniser kEcho = [](std::string_view text) -> std::optional<std::string> {
  return "roman(" + std::string(text) + ")";
};

// A valid station message whose subject and body hold '%', so the doubling can be seen.
OutgoingMessage Message() {
  OutgoingMessage m;
  m.subject = "50% off \xC1";
  m.recipientText = " \xBE\xA1 (News Desk)";
  m.recipientAddress = "news@nuvofm.com";
  m.forStation = true;
  m.sender = {"Ravi", "ravi@example.org", "", std::string(CountryList()[1]), "Ipoh"};
  m.body = "100% sure\r\nline 2";
  return m;
}

TEST(GatewayFormTest, FieldsInOrderWithPercentDoubled) {
  const Form form = MessageForm(kId, Message(), kEcho);
  // The five identification fields come first, followed by subject, recipient, sender and body
  // fields. Every '%' in subject and body appears doubled, and the recipient names come from the
  // display text.
  const Form expected = {
      {"quorelproductname", "Quorel Mailer"},
      {"quorelproductversion", "Ver 0.1.0.0"},
      {"tavelexeversion", "1.2.3.4"},
      {"taveldllversion", "5.6.7.8"},
      {"osplatform", "Linux 6.1"},
      {"SubjectEnglish", "roman(50%% off \xC1)"},
      {"SubjectTamil", "50%% off \xC1"},
      {"RecipientFullNameEnglish", "News Desk"},
      {"RecipientFullNameTamil", "\xBE\xA1"},
      {"RecipientEmail", "news@nuvofm.com"},
      {"IsEmailForNuvo", "TRUE"},
      {"SenderEmail", "ravi@example.org"},
      {"SenderFullName", "Ravi"},
      {"Country", "\xC1\xA7\xC4\xBA\xA2\xC2\xA1"},
      {"City", "Ipoh"},
      {"PhoneNumber", ""},
      {"Message", "100%% sure\r\nline 2"},
  };
  EXPECT_EQ(form, expected);
  // IdentificationForm is exactly the first five fields of a message form.
  EXPECT_EQ(IdentificationForm(kId), Form(expected.begin(), expected.begin() + 5));
}

TEST(GatewayFormTest, DefaultsTypedAddressesAndRomaniserFailure) {
  OutgoingMessage m = Message();
  m.subject = "";
  m.body = "";
  m.recipientText = "friend@else.org";
  m.recipientAddress = "friend@else.org";
  m.forStation = false;
  m.sender.country = "Canada";
  Form form = MessageForm(kId, m, kEcho);
  // An empty subject falls back to the default English and Tamil subjects. A typed address gives
  // empty recipient names and FALSE for the station flag, and a country outside the first five
  // entries is sent as written.
  EXPECT_EQ(ValueOf(form, "SubjectEnglish"), "An Email for Nuvo");
  EXPECT_EQ(ValueOf(form, "SubjectTamil"), kDefaultSubjectTamil);
  EXPECT_EQ(ValueOf(form, "RecipientFullNameEnglish"), "");
  EXPECT_EQ(ValueOf(form, "RecipientFullNameTamil"), "");
  EXPECT_EQ(ValueOf(form, "IsEmailForNuvo"), "FALSE");
  EXPECT_EQ(ValueOf(form, "Country"), "Canada");
  EXPECT_EQ(ValueOf(form, "Message"), "");

  // When the romaniser fails, an ASCII subject becomes the English subject with '%' doubled. A
  // subject with high bytes falls back to the default instead.
  const Romaniser failing = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
  m.subject = "Hello 5%";
  EXPECT_EQ(ValueOf(MessageForm(kId, m, failing), "SubjectEnglish"), "Hello 5%%");
  m.subject = "\xC1\xA2";
  EXPECT_EQ(ValueOf(MessageForm(kId, m, failing), "SubjectEnglish"), "An Email for Nuvo");
}

TEST(GatewayFormTest, RecipientChecks) {
  // An empty address and one without '@' each get their own message. "a@b" passes, so no dot is
  // needed in the domain.
  EXPECT_EQ(CheckRecipientAddress(""), "Recipient's email address no found. Please enter an email address.");
  EXPECT_EQ(CheckRecipientAddress("ravi"),
            "Recipient's email address is not valid. Please enter a valid email address.");
  EXPECT_FALSE(CheckRecipientAddress("a@b").has_value());
}

TEST(GatewayReplyTest, UpdateReplies) {
  struct Case {
    std::string_view reply;
    bool update;
    std::string_view note, link;
    bool openable;
  };
  // Either '<' or '[' may open the fields, and the note and link each run up to the next '>'. Only
  // http and https links are openable, so a file link is kept but not openable. Without a closing
  // '>', the rest becomes the note.
  for (const Case& c : std::initializer_list<Case>{
           {"<YES><Version 2 is out><http://nuvofm.example/get>", true, "Version 2 is out",
            "http://nuvofm.example/get", true},
           {"[YES][note>[https://x.example/a>", true, "note", "https://x.example/a", true},
           {"<YES><Run this><file:///bin/sh>", true, "Run this", "file:///bin/sh", false},
           {"<YES><no link at all", true, "no link at all", "", false},
           {"<YES>", true, "", "", false},
           {"<NO><nothing>", false, "", "", false},
           {"YES", false, "", "", false},  // "YES" must stand at characters 2 to 4
           {"", false, "", "", false}}) {
    const auto notice = ParseUpdateReply(c.reply);
    ASSERT_EQ(notice.has_value(), c.update) << c.reply;
    if (!notice) continue;
    EXPECT_EQ(notice->note, c.note) << c.reply;
    EXPECT_EQ(notice->link, c.link) << c.reply;
    EXPECT_EQ(notice->linkOpenable, c.openable) << c.reply;
  }
  // The question puts the note, then the link, then the question, separated by blank lines.
  EXPECT_EQ(UpdateQuestion({"N", "L", true}),
            "N\n\nYou may download it from:\nL\n\nDo you want to open the download page now?");
}

TEST(GatewayReplyTest, EndpointsProgressAndListText) {
  GatewayHosts hosts;
  hosts.gatewayHost = "gw.example:8080";
  hosts.siteHost = "site.example";
  EXPECT_EQ(hosts.MessageGatewayUrl(), "http://gw.example:8080/nuvo/w2nuvo.php");
  EXPECT_EQ(hosts.ContactListUrl(), "http://site.example/nuvo/w2nuvo_getaddr.php");
  EXPECT_EQ(hosts.UpdateCheckUrl(), "http://site.example/nuvo/w2nuvo_getupdate.php");
  // Builds hosts from a settings reader that returns the gateway value for the gateway setting
  // name and the site value for any other name.
  auto fromSettings = [](std::string gateway, std::string site) {
    return GatewayHosts::FromSettings([=](std::string_view name) {
      return name == GatewayHosts::kGatewayHostSetting ? gateway : site;
    });
  };
  // Empty settings keep the defaults, and a host with a port is accepted. A value holding a path,
  // query or user part is rejected and replaced by the default, and each host is judged
  // separately.
  EXPECT_EQ(fromSettings("", "").MessageGatewayUrl(), GatewayHosts().MessageGatewayUrl());
  EXPECT_EQ(fromSettings("gw.example:81", "").MessageGatewayUrl(), "http://gw.example:81/nuvo/w2nuvo.php");
  EXPECT_EQ(fromSettings("evil.example/x?", "user@evil.example").ContactListUrl(), GatewayHosts().ContactListUrl());
  EXPECT_EQ(fromSettings("", "evil.example/x?").MessageGatewayUrl(), GatewayHosts().MessageGatewayUrl());
  // Only the "Connected." status is extended, and other text passes through unchanged.
  EXPECT_EQ(ProgressText("Connected."), "Connected.....sending message.");
  EXPECT_EQ(ProgressText("Connecting"), "Connecting");
  // StationListText appends a newline to the list text.
  EXPECT_EQ(StationListText("a@b, c (d)"), "a@b, c (d)\n");
}

}  // namespace
}  // namespace tavel::webmailer
