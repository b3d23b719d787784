/*
 * Checks that mailer settings persist, with each test pointing the registry at its own temporary
 * folder. Values are written through one handle and read through a freshly opened one, so a check
 * only passes if the value reached storage.
 */
#include "webmailer/settings/mailer_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/testing/testing.h"

namespace tavel::webmailer {
namespace {

class MailerSettingsTest : public ::testing::Test {
 protected:
  // Overwrites the variable so that settings land in dir_ rather than the user's real store;
  // TearDown unsets it so later tests see the default location.
  void SetUp() override { setenv(registry::kRegistryDirVariable, dir_.path().c_str(), 1); }
  void TearDown() override { unsetenv(registry::kRegistryDirVariable); }
  testing::TempDir dir_;
};

TEST_F(MailerSettingsTest, ParticularsGoThroughTheSuiteSettings) {
  auto settings = TAVELINI::Create(SettingsCopy::WebMailer);
  ASSERT_TRUE(settings.ok()) << settings.error().message;
  TaveliniParticulars store(*settings);
  const Particulars p{"Ravi", "ravi@example.org", "555 0100", std::string(CountryList()[0]), "Jurong"};
  ASSERT_TRUE(StoreParticulars(p, store).ok());

  // A second Create, not the first handle, so the checks below show the values were saved and not
  // just held in memory.
  auto reloaded = TAVELINI::Create(SettingsCopy::WebMailer);
  ASSERT_TRUE(reloaded.ok());
  TaveliniParticulars back(*reloaded);
  const Particulars read = LoadParticulars(back);
  EXPECT_EQ(read.fullName, "Ravi");
  EXPECT_EQ(read.emailAddress, "ravi@example.org");
  EXPECT_EQ(read.phoneNumber, "555 0100");
  EXPECT_EQ(read.country, CountryList()[0]);  // Tavel bytes survive the store
  EXPECT_EQ(read.city, "Jurong");
  // An unknown name reads back as an empty string, not an error.
  EXPECT_EQ(back.Get("NoSuchValue"), "");
}

TEST_F(MailerSettingsTest, GatewayHostsAreSettings) {
  auto user = registry::Registry::Open(registry::Root::CurrentUser);
  // Before anything is written, the loaded hosts match a default-constructed GatewayHosts.
  EXPECT_EQ(LoadGatewayHosts(user).MessageGatewayUrl(), GatewayHosts().MessageGatewayUrl());
  ASSERT_TRUE(user.WriteString(kSettingsKey, "NuvoGatewayHost", "gw.example:8080").ok());
  ASSERT_TRUE(user.WriteString(kSettingsKey, "NuvoSiteHost", "site.example").ok());
  const GatewayHosts hosts = LoadGatewayHosts(registry::Registry::Open(registry::Root::CurrentUser));
  EXPECT_EQ(hosts.MessageGatewayUrl(), "http://gw.example:8080/nuvo/w2nuvo.php");
  EXPECT_EQ(hosts.UpdateCheckUrl(), "http://site.example/nuvo/w2nuvo_getupdate.php");
}

}  // namespace
}  // namespace tavel::webmailer
