/*
 * Tests TAVELINI against a registry kept in files under a temporary folder. SetUp points the
 * registry folder variable and HOME there and clears the XDG variables, so each Create, Load and
 * Save works on a fresh, private store, and TearDown restores the environment. Keys are prepared
 * through Apply, which writes a Changes batch to the current user's root or the machine-wide root,
 * and they are read back through Loaded. The cases cover first runs, round trips, number
 * conversions, the machine-wide fallback, text capacities, broken and damaged keys, a store that
 * cannot be written and the value set of each program's copy.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>

#include "settings/tavelini.h"
#include "platform/registry/registry.h"
#include "tavel/files.h"

namespace tavel {
namespace {

namespace fs = std::filesystem;
using registry::Changes;
using registry::Registry;
using registry::Root;

// Every value of the object that is stored, for comparing whole objects.
auto Stored(const TAVELINI& s) {
  // std::tie builds a tuple of references, so == compares every stored field at once. UserHome,
  // kiosk and the computed folders are left out because their loaded values do not follow what was
  // stored.
  return std::tie(s.NameEnglish, s.NameTamil, s.EmailAddress, s.SmtpServer, s.Country, s.City,
                  s.PhoneNo, s.KbdType, s.CharSet, s.instold, s.startMinimised, s.loadAllFonts,
                  s.rlf, s.ShowSplash, s.TavelHome, s.CnvRetHtml, s.CnvAutoDetect,
                  s.RtcLastTgtEnc, s.RtcLastDocDir, s.askStartUp, s.VellumEXE, s.newTa,
                  s.fLoadEncodings, s.nwSrcLang, s.nwDstLang, s.bShowNamesInTamil, s.EMFEditor,
                  s.ComPort, s.ComType, s.NuvoMailerFontSize, s.NuvoMailerProxyPort,
                  s.NuvoMailerProxyServer, s.NuvoMailerSelfCopy, s.conso1stKey, s.conso2ndKey,
                  s.conso3rdKey, s.userKeyboard);
}

// Gives every stored value a value of its own, different for each `variant` (1 or 2).
void Fill(TAVELINI& s, int variant) {
  // Strings get "v1-0", "v1-1" and so on, each short enough for its capacity and never empty. n
  // keeps counting into the integers, so KbdType gets 117 for variant 1 and 217 for variant 2,
  // numbers that none of the conversions change.
  const std::string tag = "v" + std::to_string(variant) + "-";
  int n = 0;
  for (std::string* f : {&s.NameEnglish, &s.NameTamil, &s.EmailAddress, &s.SmtpServer,
                         &s.Country, &s.City, &s.PhoneNo, &s.TavelHome, &s.RtcLastDocDir,
                         &s.VellumEXE, &s.fLoadEncodings, &s.EMFEditor, &s.ComPort,
                         &s.NuvoMailerProxyServer, &s.conso1stKey, &s.conso2ndKey,
                         &s.conso3rdKey}) {
    *f = tag + std::to_string(n++);
  }
  for (int32_t* f : {&s.KbdType, &s.CharSet, &s.RtcLastTgtEnc, &s.nwSrcLang, &s.nwDstLang,
                     &s.ComType, &s.NuvoMailerFontSize, &s.NuvoMailerProxyPort}) {
    *f = variant * 100 + n++;
  }
  // Every flag is true for variant 1 and false for variant 2, so saving both variants writes each
  // flag both ways.
  for (bool* f : {&s.instold, &s.startMinimised, &s.loadAllFonts, &s.rlf, &s.ShowSplash,
                  &s.CnvRetHtml, &s.CnvAutoDetect, &s.askStartUp, &s.newTa,
                  &s.bShowNamesInTamil, &s.NuvoMailerSelfCopy, &s.userKeyboard}) {
    *f = variant == 1;
  }
}

class TavelIniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tavel-settings-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, which is why it gets the string's writable buffer.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Each previous value, or its absence, is kept so that TearDown puts back exactly what the
    // process had.
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", registry::kRegistryDirVariable}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv(registry::kRegistryDirVariable, (dir_ / "reg").c_str(), 1);
    setenv("HOME", (dir_ / "home").c_str(), 1);
    // With the XDG variables unset, every folder derives from HOME, as the expected paths in these
    // tests assume.
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name, value->c_str(), 1); else unsetenv(name);
    }
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }

  static void Apply(Root root, const Changes& changes) {
    Registry reg = Registry::Open(root);
    auto ok = reg.Apply(changes);
    // A failed ASSERT returns only from Apply, not from the calling test, but the failure is still
    // recorded.
    ASSERT_TRUE(ok) << ok.error().message;
  }
  // The least a key needs to load.
  static Changes MinimalKey(int32_t charset = 2) {
    Changes c;
    // Create fails when CharSet or instold is missing, as the broken-key test shows, so every
    // prepared key starts from these two values.
    c.WriteInteger(kSettingsKey, "CharSet", charset).WriteBool(kSettingsKey, "instold", false);
    return c;
  }
  static TAVELINI Loaded(SettingsCopy copy = SettingsCopy::ControlPanel) {
    auto s = TAVELINI::Create(copy);
    EXPECT_TRUE(s) << s.error().message;
    // On failure the expectation is recorded and an unloaded default object is returned, so the
    // test can go on checking.
    return s ? s.value() : TAVELINI(copy);
  }

  fs::path dir_;
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(TavelIniTest, FirstRunKeepsDefaultsAndFindsTheFolders) {
  TAVELINI s = Loaded();
  // With no key at all, loaded stays false, fromMachine stays true, and every stored value equals
  // that of a freshly built object.
  EXPECT_FALSE(s.loaded);
  EXPECT_TRUE(s.fromMachine);
  EXPECT_TRUE(Stored(s) == Stored(TAVELINI()));
  EXPECT_EQ(s.CharSet, 2);
  EXPECT_EQ(s.VellumEXE, "VellumWeb.exe");
  EXPECT_EQ(s.ComType, -1);
  EXPECT_TRUE(s.rlf);
  const std::string home = (dir_ / "home").string();
  // UserHome is AppData plus /Quorel, here HOME/.local/share/Quorel because XDG_DATA_HOME is
  // unset.
  EXPECT_EQ(s.UserHome, home + "/.local/share/Quorel");
  EXPECT_EQ(s.DocumentsFolder, home + "/Documents");
  EXPECT_EQ(s.StartupFolder, home + "/.config/autostart");
  EXPECT_TRUE(s.messages.empty());
  EXPECT_FALSE(fs::exists(dir_ / "reg" / "user.reg"));  // loading writes nothing
}

TEST_F(TavelIniTest, EveryFieldRoundTrips) {
  TAVELINI written;
  Fill(written, 1);
  // The first Save creates the user's key, so the next load reads the user's values and
  // fromMachine turns false.
  ASSERT_TRUE(written.Save());
  TAVELINI read = Loaded();
  EXPECT_TRUE(read.loaded);
  EXPECT_FALSE(read.fromMachine);
  EXPECT_TRUE(Stored(read) == Stored(written));

  // And back to the other value of every flag, so no value sticks.
  Fill(read, 2);
  // Saving variant 2 over variant 1 proves that each value is overwritten, not kept from the first
  // save.
  ASSERT_TRUE(read.Save());
  EXPECT_TRUE(Stored(Loaded()) == Stored(read));
}

TEST_F(TavelIniTest, OldNumbersAreConverted) {
  const struct {
    int32_t stored;
    int32_t layout;
  } layouts[] = {{9900, 0}, {9901, 3}, {9902, 5}, {9903, 4}, {9904, 2}, {9905, 0},
                 {0, 0},    {3, 3},    {7, 7},    {9906, 9906}};
  for (const auto& c : layouts) {
    // Each stored number overwrites KbdType in the same user key. 9900 to 9905 map to layouts,
    // while any other number, 9906 included, passes through unchanged.
    Apply(Root::CurrentUser, MinimalKey().WriteInteger(kSettingsKey, "KbdType", c.stored));
    EXPECT_EQ(Loaded().KbdType, c.layout) << c.stored;
  }

  // The machine-wide key numbers encodings the old way; the user's key only lacks 0.
  const struct {
    int32_t stored;
    bool machine;
    int32_t encoding;
  } encodings[] = {{0, false, 1}, {1, false, 1}, {2, false, 2}, {6, false, 6},
                   {0, true, 1},  {1, true, 6},  {2, true, 2},  {6, true, 6}};
  for (const auto& c : encodings) {
    std::error_code ec;
    // The store is cleared each time, because a leftover user key would hide the machine-wide key
    // and make fromMachine false. Traced: a stored 1 stays 1 in the user key but loads as 6 from
    // the machine key, and 0 loads as 1 from either.
    fs::remove_all(dir_ / "reg", ec);
    Apply(c.machine ? Root::LocalMachine : Root::CurrentUser, MinimalKey(c.stored));
    TAVELINI s = Loaded();
    EXPECT_EQ(s.fromMachine, c.machine);
    EXPECT_EQ(s.CharSet, c.encoding) << c.stored << (c.machine ? " machine" : " user");
  }
}

TEST_F(TavelIniTest, MachineWideValuesAreCopiedByTheFirstSave) {
  // CharSet 1 in the machine-wide key loads as 6; the keyboard sub-key shows that the machine-wide
  // fallback also covers "kbd".
  Apply(Root::LocalMachine, MinimalKey(1)
                                .WriteString(kSettingsKey, "NameEnglish", "Lab")
                                .WriteString(kKeyboardKey, "conso1stKey", "kgc")
                                .WriteBool(kKeyboardKey, "userKeyboard", true));
  TAVELINI s = Loaded();
  EXPECT_TRUE(s.loaded);
  EXPECT_TRUE(s.fromMachine);
  EXPECT_EQ(s.CharSet, 6);
  EXPECT_EQ(s.NameEnglish, "Lab");
  EXPECT_EQ(s.conso1stKey, "kgc");
  EXPECT_TRUE(s.userKeyboard);

  // Save writes the converted 6 to the user's key, and a user key is not converted on loading, so
  // the next load still gives 6.
  ASSERT_TRUE(s.Save());
  TAVELINI again = Loaded();
  EXPECT_FALSE(again.fromMachine);
  EXPECT_EQ(again.CharSet, 6);
  EXPECT_EQ(again.conso1stKey, "kgc");

  // Once the user has a key, the machine's values no longer count.
  Apply(Root::LocalMachine, Changes().WriteString(kSettingsKey, "NameEnglish", "Changed"));
  // Once the user key exists, a changed machine-wide value no longer affects loading.
  EXPECT_EQ(Loaded().NameEnglish, "Lab");
}

TEST_F(TavelIniTest, LongTextsAreCutToTheirCapacityOnLoading) {
  std::string tamil_utf8;
  // Capacities count characters, not bytes: 150 three-byte UTF-8 letters are cut to 100 letters,
  // which is 300 bytes, while 120 bytes of 0xAA, which are not UTF-8, are cut to 100 bytes.
  for (int i = 0; i < 150; ++i) tamil_utf8 += "\xE0\xAE\x95";  // 150 letters, 450 bytes
  std::string tamil_utf8_100;
  for (int i = 0; i < 100; ++i) tamil_utf8_100 += "\xE0\xAE\x95";
  const struct {
    const char* key;
    const char* name;
    std::string stored;
    // A pointer to member lets one loop check each field against the text stored for it.
    std::string TAVELINI::*field;
    std::string expected;
  } cases[] = {
      {kSettingsKey, "NameEnglish", std::string(150, 'a'), &TAVELINI::NameEnglish, std::string(100, 'a')},
      {kSettingsKey, "NameTamil", std::string(120, '\xAA'), &TAVELINI::NameTamil, std::string(100, '\xAA')},
      {kSettingsKey, "NameTamil", tamil_utf8, &TAVELINI::NameTamil, tamil_utf8_100},
      {kSettingsKey, "PhoneNo", std::string(25, '9'), &TAVELINI::PhoneNo, std::string(20, '9')},
      {kSettingsKey, "ComPort", "/dev/ttyUSB0", &TAVELINI::ComPort, "/dev/tty"},
      {kSettingsKey, "fLoadEncodings", "111111000011", &TAVELINI::fLoadEncodings, "1111110000"},
      {kSettingsKey, "TavelHome", std::string(300, 't'), &TAVELINI::TavelHome, std::string(256, 't')},
      {kKeyboardKey, "conso2ndKey", std::string(60, 'k'), &TAVELINI::conso2ndKey, std::string(50, 'k')},
      {kSettingsKey, "City", "Chennai", &TAVELINI::City, "Chennai"},
  };
  for (const auto& c : cases) {
    // Each case writes into the same user key; the second NameTamil case replaces the value
    // written by the first.
    Apply(Root::CurrentUser, MinimalKey().WriteString(c.key, c.name, c.stored));
    EXPECT_EQ(Loaded().*c.field, c.expected) << c.name;
  }
}

TEST_F(TavelIniTest, ValuesWithRulesOfTheirOwn) {
  Apply(Root::CurrentUser, MinimalKey()
                               .WriteString(kSettingsKey, "VellumEXE", "")
                               .WriteString(kSettingsKey, "UserHome", "/somewhere/else")
                               .WriteBool(kSettingsKey, "kiosk", true));
  TAVELINI s(SettingsCopy::ControlPanel);
  s.NameEnglish = "set before loading";
  s.TavelHome = "/opt/tavel";
  ASSERT_TRUE(s.Load());
  EXPECT_EQ(s.VellumEXE, "VellumWeb.exe");                     // empty: the default
  EXPECT_EQ(s.UserHome, (dir_ / "home/.local/share/Quorel").string());  // never read
  EXPECT_EQ(s.NameEnglish, "");                                // missing string: empty
  EXPECT_EQ(s.TavelHome, "/opt/tavel");                        // missing: left alone
  EXPECT_TRUE(s.kiosk);

  // Saved only when not empty; kiosk is never written.
  s.VellumEXE.clear();
  s.TavelHome.clear();
  s.UserHome.clear();
  s.kiosk = false;
  // Deleting the key first means the checks below see only what this Save writes, not values left
  // over from the Apply above.
  Apply(Root::CurrentUser, Changes().DeleteKey(kSettingsKey));
  ASSERT_TRUE(s.Save());
  Registry reg = Registry::Open(Root::CurrentUser);
  for (const char* absent : {"VellumEXE", "TavelHome", "UserHome", "kiosk"}) {
    EXPECT_FALSE(reg.ValueExists(kSettingsKey, absent)) << absent;
  }
  // With VellumEXE and TavelHome empty, 31 settings values are written; kiosk and UserHome are not
  // among them. The front and back checks show that the names follow the order of the fields, not
  // the alphabet.
  EXPECT_EQ(reg.ValueNames(kSettingsKey).size(), 31u);
  EXPECT_EQ(reg.ValueNames(kKeyboardKey).size(), 4u);
  EXPECT_EQ(reg.ValueNames(kSettingsKey).front(), "NameEnglish");
  EXPECT_EQ(reg.ValueNames(kSettingsKey).back(), "NuvoMailerSelfCopy");
}

TEST_F(TavelIniTest, BrokenKeysFailTheConstruction) {
  const struct {
    Changes key;
    const char* message;
  } cases[] = {
      {Changes().WriteBool(kSettingsKey, "instold", false), "\"CharSet\""},
      {Changes().WriteInteger(kSettingsKey, "CharSet", 2), "\"instold\""},
      {MinimalKey().WriteString(kSettingsKey, "rlf", "1"), "\"rlf\" of \\software\\quorel systems\\quorel9\\ini is not an integer"},
      {MinimalKey().WriteInteger(kSettingsKey, "NameEnglish", 5), "is not a string"},
      {MinimalKey().WriteInteger(kKeyboardKey, "conso1stKey", 5), "\"conso1stKey\""},
  };
  for (const auto& c : cases) {
    std::error_code ec;
    // A fresh store for each case, so the key holds only the values of that case.
    fs::remove_all(dir_ / "reg", ec);
    Apply(Root::CurrentUser, c.key);
    auto s = TAVELINI::Create();
    ASSERT_FALSE(s) << c.message;
    // The message names the missing or mistyped value; for rlf it also gives the key path and the
    // expected type, and the last case shows that the "kbd" sub-key is checked the same way.
    EXPECT_NE(s.error().message.find(c.message), std::string::npos) << s.error().message;
  }
}

TEST_F(TavelIniTest, UnwritableStoreReportsAndWritesNothing) {
  // A plain file stands where the registry folder's parent should be, so creating the folder, and
  // with it any save, fails.
  std::ofstream(dir_ / "blocker") << "a file where the folder should be";
  setenv(registry::kRegistryDirVariable, (dir_ / "blocker" / "reg").c_str(), 1);
  TAVELINI s = Loaded();
  // loaded is set by hand to show that a failed Save clears it.
  s.loaded = true;
  auto saved = s.Save();
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message, "Error Writing Default Values");
  EXPECT_FALSE(s.loaded);
  // The detail names the blocked path, while the error message keeps its fixed text.
  EXPECT_NE(s.saveErrorDetail.find("blocker"), std::string::npos) << s.saveErrorDetail;
}

TEST_F(TavelIniTest, DamagedSettingsFileLoadsWhatItCanAndIsKept) {
  fs::create_directories(dir_ / "reg");
  const std::string damaged =
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\software\\quorel systems\\quorel9\\ini]\r\n"
      "\"CharSet\"=dword:00000006\r\n\"instold\"=dword:00000000\r\n\"NameEnglish\"=\"Ka";
  std::ofstream(dir_ / "reg" / "user.reg", std::ios::binary) << damaged;
  TAVELINI s = Loaded();
  EXPECT_TRUE(s.loaded);
  EXPECT_EQ(s.CharSet, 6);
  ASSERT_EQ(s.messages.size(), 1u);
  EXPECT_EQ(s.messages[0].title, "Tavel INI");
  EXPECT_NE(s.messages[0].text.find("line 6"), std::string::npos) << s.messages[0].text;

  // Saving moves the damaged file aside, byte for byte, as user.reg.bad, replaces the message with
  // one naming that file, and writes a readable user.reg, so the next load reports nothing.
  ASSERT_TRUE(s.Save());
  ASSERT_EQ(s.messages.size(), 1u);
  EXPECT_NE(s.messages[0].text.find("user.reg.bad"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(dir_ / "reg" / "user.reg.bad").value(), damaged);
  EXPECT_TRUE(Loaded().messages.empty());
}

// Each program's copy saves only the values it knows and leaves the rest as they were.
TEST_F(TavelIniTest, ProgramCopiesSaveOnlyWhatTheyKnow) {
  // Each set names the values a copy leaves untouched. The SMS console leaves the four mailer
  // values, the converter also leaves the personal and device values, the editor also leaves
  // ShowSplash and UserHome, and the clip art browser leaves the editor's set minus Country, City
  // and PhoneNo.
  const std::set<std::string> web = {"NuvoMailerFontSize", "NuvoMailerProxyPort",
                                     "NuvoMailerProxyServer", "NuvoMailerSelfCopy"};
  std::set<std::string> converter = web;
  converter.insert({"Country", "City", "PhoneNo", "bShowNamesInTamil", "EMFEditor", "ComPort",
                    "ComType"});
  std::set<std::string> editor = converter;
  editor.insert({"ShowSplash", "UserHome"});
  std::set<std::string> clipart = editor;
  for (const char* known : {"Country", "City", "PhoneNo"}) clipart.erase(known);
  // These are the same four names as web, for another reason: the web mailer knows none of the
  // proxy or self-copy values, and it writes its body size as NuvoFontSize instead of
  // NuvoMailerFontSize.
  std::set<std::string> webmailer = {"NuvoMailerProxyPort", "NuvoMailerProxyServer",
                                     "NuvoMailerSelfCopy", "NuvoMailerFontSize"};

  const struct {
    SettingsCopy copy;
    std::set<std::string> untouched;
  } cases[] = {
      {SettingsCopy::ControlPanel, {}},
      {SettingsCopy::WebMailer, webmailer},
      {SettingsCopy::RichTextConverter, converter},
      {SettingsCopy::RichTextEditor, editor},
      {SettingsCopy::SmtpMailer, editor},
      {SettingsCopy::ClipArtBrowser, clipart},
      {SettingsCopy::SmsConsole, web},
  };
  for (const auto& c : cases) {
    std::error_code ec;
    fs::remove_all(dir_ / "reg", ec);
    TAVELINI full;
    Fill(full, 1);
    ASSERT_TRUE(full.Save());
    // UserHome gets a value that no load would give, and NuvoFontSize gets one that only the web
    // mailer would change.
    Apply(Root::CurrentUser, Changes()
                                 .WriteString(kSettingsKey, "UserHome", "/old")
                                 .WriteInteger(kSettingsKey, "NuvoFontSize", 9));
    const registry::Key before = *Registry::Open(Root::CurrentUser).tree().Find(kSettingsKey);

    TAVELINI mine = Loaded(c.copy);
    // Variant 2 differs from variant 1 in every value, so every value the copy saves changes in
    // the key.
    Fill(mine, 2);
    ASSERT_TRUE(mine.Save());
    const registry::Key after = *Registry::Open(Root::CurrentUser).tree().Find(kSettingsKey);

    std::set<std::string> untouched;
    for (const auto& [name, value] : before.values()) {
      // NuvoFontSize is left out here and checked on its own below.
      if (name != "NuvoFontSize" && *after.FindValue(name) == value) untouched.insert(name);
    }
    EXPECT_EQ(untouched, c.untouched) << static_cast<int>(c.copy);
    // Only the web mailer keeps the body size under its own name.
    EXPECT_EQ(after.FindValue("NuvoFontSize")->number == 9, c.copy != SettingsCopy::WebMailer);
  }

  // Loading: values a copy does not know keep their defaults.
  Apply(Root::CurrentUser, Changes()
                               .WriteInteger(kSettingsKey, "NuvoFontSize", 14)
                               .WriteInteger(kSettingsKey, "NuvoMailerFontSize", 20)
                               .WriteString(kSettingsKey, "Country", "India")
                               .WriteBool(kSettingsKey, "showSplash", false));
  // The web mailer reads its body size from NuvoFontSize, and the console knows neither name and
  // keeps the default 12. The converter does not load Country, and the editor's ShowSplash comes
  // out false from the stored showSplash.
  EXPECT_EQ(Loaded(SettingsCopy::WebMailer).NuvoMailerFontSize, 14);
  EXPECT_EQ(Loaded(SettingsCopy::SmsConsole).NuvoMailerFontSize, 12);
  EXPECT_EQ(Loaded(SettingsCopy::RichTextConverter).Country, "");
  EXPECT_EQ(Loaded(SettingsCopy::ClipArtBrowser).Country, "India");
  EXPECT_FALSE(Loaded(SettingsCopy::RichTextEditor).ShowSplash);
}

}  // namespace
}  // namespace tavel
