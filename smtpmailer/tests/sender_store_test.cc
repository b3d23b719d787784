/*
 * Exercises the registry-backed sender store with two registry files in a fresh temporary
 * directory, one opened as the current user's root and one as the local machine's. Loading takes
 * the user's key, else the machine's, else the suite values from Suite. Saving writes the user's
 * key and is refused when the address is empty.
 */
#include "smtpmailer/settings/sender_store.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace tavel::smtpmailer {
namespace {

class SenderStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable buffer. Each test
    // gets its own directory, which TearDown removes.
    std::string pattern = (std::filesystem::temp_directory_path() / "tavel-sender-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  registry::Registry Root(const char* file, registry::Root root) {
    return registry::Registry::OpenFile(dir_ / file, root, registry::Registry::Access::ReadWrite);
  }
  std::filesystem::path dir_;
};

std::string Suite(std::string_view name) {
  if (name == "NameEnglish") return "Kavi";
  if (name == "EmailAddress") return "kavi@example.org";
  return "";
}

TEST_F(SenderStoreTest, FallsBackThenReadsWhatSetupSaved) {
  auto user = Root("user.reg", registry::Root::CurrentUser);
  auto machine = Root("system.reg", registry::Root::LocalMachine);
  // Neither file has the mailer's key yet, so the email comes from Suite, the port defaults to 25
  // and copyMe is off.
  SenderSettings s = LoadSenderSettings(user, machine, Suite);
  EXPECT_EQ(s.email, "kavi@example.org");
  EXPECT_EQ(s.port, "25");
  EXPECT_FALSE(s.copyMe);

  ASSERT_TRUE(machine.WriteString(kSenderKey, "SenderEmail", "office@example.org").ok());
  // A key in the machine root is read when the user root has none.
  EXPECT_EQ(LoadSenderSettings(user, machine, Suite).email, "office@example.org");

  s.name = " Kavi R ";
  s.smtpServer = "mail.example.org";
  s.port = "587";
  s.copyMe = true;
  s.afterSending = AfterSending::CloseMailer;
  ASSERT_TRUE(SaveSenderSettings(user, s).ok());
  // Reopening the user file shows the save reached storage, and the name comes back trimmed. The
  // email is the suite value that s kept from the first load; it is now stored under the user key,
  // which outranks the machine's office address.
  const SenderSettings back = LoadSenderSettings(Root("user.reg", registry::Root::CurrentUser), machine, Suite);
  EXPECT_EQ(back.name, "Kavi R");
  EXPECT_EQ(back.email, "kavi@example.org");
  EXPECT_EQ(back.smtpServer, "mail.example.org");
  EXPECT_EQ(back.port, "587");
  EXPECT_TRUE(back.copyMe);
  EXPECT_EQ(back.afterSending, AfterSending::CloseMailer);

  s.email = "";
  auto refused = SaveSenderSettings(user, s);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "You must enter a valid email address !");
  // The refused save writes nothing, so the address stored earlier is still the one read.
  EXPECT_EQ(LoadSenderSettings(user, machine, Suite).email, "kavi@example.org");
}

TEST_F(SenderStoreTest, SuiteSettingsAreTheFallback) {
  TAVELINI suite(SettingsCopy::SmtpMailer);
  suite.NameEnglish = "Meena";
  suite.NameTamil = "\xC1\xA2";
  suite.EmailAddress = "meena@example.org";
  suite.SmtpServer = "ignored.example.org";
  // Only NameEnglish, NameTamil and EmailAddress are taken from the suite object. Its SmtpServer
  // is not used, so the server stays empty and the port defaults to 25.
  const SenderSettings s = LoadSenderSettings(Root("user.reg", registry::Root::CurrentUser),
                                              Root("system.reg", registry::Root::LocalMachine),
                                              SuiteSettingsFallback(suite));
  EXPECT_EQ(s, (SenderSettings{"Meena", "\xC1\xA2", "meena@example.org", "", "25", false,
                               AfterSending::DoNothing, ""}));
}

}  // namespace
}  // namespace tavel::smtpmailer
