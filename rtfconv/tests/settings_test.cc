#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "rtfconv/converter_settings.h"
#include "rtfconv/font_classifier.h"
#include "tavel/files.h"

namespace tavel::rtf {
namespace {

constexpr char kFile[] =
    "# any comment\r\n"
    "Version: 1.0.1\r\n"
    "TSCu_Paranar\r\n"
    "TAB_Avarangal\r\n"
    "AA_Kilvane\r\n"
    "Vanavil,TAVL,TSCu_Vanavil,TAB_Vanavil,AA_Vanavil\r\n"
    "Short,THUN\r\n"
    ",orphan,row,,\r\n"
    "*---Typeface Substitution\r\n"
    "Arial,ASCI,\r\n"
    "Kalki,TAVL,Kalki\n";

TEST(ConverterSettings, ReadsAllSections) {
  const ConverterSettings s = ParseConverterSettings(kFile);
  EXPECT_EQ(s.default_tscu_font, "TSCu_Paranar");
  EXPECT_EQ(s.default_tab_font, "TAB_Avarangal");
  EXPECT_EQ(s.default_quorel6_font, "AA_Kilvane");
  ASSERT_EQ(s.font_substitutions.size(), 2u);  // the row without a name is dropped
  EXPECT_EQ(s.font_substitutions[0].aa_font, "AA_Vanavil");
  // A short row fills the missing cells with nothing.
  EXPECT_EQ(s.font_substitutions[1].encoding, "THUN");
  EXPECT_EQ(s.font_substitutions[1].tscu_font, "");
  EXPECT_EQ(s.font_substitutions[1].aa_font, "");
  ASSERT_EQ(s.typefaces.size(), 2u);
  EXPECT_EQ(s.typefaces[0].subst_type, "");
  EXPECT_EQ(s.typefaces[1].subst_type, "Kalki");
}

TEST(ConverterSettings, WritesTheFileFormatAndReadsItBack) {
  ConverterSettings s = ParseConverterSettings(kFile);
  const std::string text = SerializeConverterSettings(s);
  EXPECT_EQ(text,
            "# This file is automatically maintained by Quorel Rich Text Converter\r\n"
            "# Do not edit this by hand.\r\n"
            "\r\n"
            "Version: 1.0.1\r\n"
            "TSCu_Paranar\r\nTAB_Avarangal\r\nAA_Kilvane\r\n"
            "Vanavil,TAVL,TSCu_Vanavil,TAB_Vanavil,AA_Vanavil\r\n"
            "Short,THUN,,,\r\n"
            "*---Typeface Substitution\r\n"
            "Arial,ASCI,\r\n"
            "Kalki,TAVL,Kalki\r\n");
  const ConverterSettings again = ParseConverterSettings(text);
  EXPECT_EQ(SerializeConverterSettings(again), text);
}

TEST(ConverterSettings, TablesHoldAtMost499Rows) {
  std::string text = "Version\nA\nB\nC\n";
  for (int i = 0; i < 600; ++i) text += "F" + std::to_string(i) + ",TAVL,,,\n";
  text += "*---\n";
  for (int i = 0; i < 600; ++i) text += "T" + std::to_string(i) + ",ASCI,\n";
  ConverterSettings s = ParseConverterSettings(text);
  EXPECT_EQ(s.font_substitutions.size(), kMaxTableRows);
  EXPECT_EQ(s.typefaces.size(), kMaxTableRows);
  EXPECT_EQ(s.font_substitutions.back().src_font, "F498");
  EXPECT_FALSE(s.AddTypeface({"New", "ASCI", ""}));
}

TEST(ConverterSettings, TruncatedFilesKeepDefaults) {
  ConverterSettings s = ParseConverterSettings("no version line\nTSCu_X\n");
  EXPECT_EQ(s.default_tscu_font, "TSCu_Serenka");
  s = ParseConverterSettings("Version: 1\nTSCu_X");
  EXPECT_EQ(s.default_tscu_font, "TSCu_X");
  EXPECT_EQ(s.default_tab_font, "TAB_Serenka");
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tavel_rtfcfg_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_ / "shipped");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(SettingsFileTest, MissingFileGivesDefaultsAndSaveCreatesIt) {
  LoadedSettings loaded = LoadConverterSettings(dir_ / "user" / "rtfshift.cfg");
  EXPECT_FALSE(loaded.from_file);
  EXPECT_EQ(loaded.settings.default_tscu_font, "TSCu_Serenka");
  EXPECT_EQ(loaded.settings.default_tab_font, "TAB_Serenka");
  EXPECT_TRUE(loaded.settings.font_substitutions.empty());

  auto failed = SaveConverterSettings(dir_ / "user" / "rtfshift.cfg", loaded.settings);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Cannot Open Configuration File");
  ASSERT_TRUE(SaveConverterSettings(dir_ / "rtfshift.cfg", loaded.settings));
  EXPECT_TRUE(LoadConverterSettings(dir_ / "rtfshift.cfg").from_file);
}

TEST_F(SettingsFileTest, ShippedCopyIsPlacedOnceAndNeverOverwrites) {
  ASSERT_TRUE(WriteFileAtomically(dir_ / "shipped" / "rtfshift.cfg", "Version\nshipped\n"));
  auto placed = EnsureSettingsFile(dir_ / "user", dir_ / "shipped");
  ASSERT_TRUE(placed);
  EXPECT_EQ(*ReadWholeFile(*placed), "Version\nshipped\n");
  ASSERT_TRUE(WriteFileAtomically(*placed, "Version\nmine\n"));
  ASSERT_TRUE(EnsureSettingsFile(dir_ / "user", dir_ / "shipped"));
  EXPECT_EQ(*ReadWholeFile(*placed), "Version\nmine\n");
}

class FakeInstalledFonts : public InstalledFonts {
 public:
  bool IsInstalled(std::string_view family) const override {
    return family == "TSCu_Kambar" || family == "TAB_Kambar";
  }
};

TEST(FontClassifier, ClassifiesByTablesThenByName) {
  ConverterSettings settings;
  settings.typefaces.push_back({"TSCFake", "ASCI", ""});
  settings.font_substitutions.push_back({"Mylai Sans", "MYLI", "", "", ""});
  FakeInstalledFonts installed;
  FontClassifier classifier(settings, installed);
  const std::pair<const char*, const char*> cases[] = {
      {"TSCFake", "ASCI"},        {"Mylai Sans", "MYLI"},   {"TSC_Avarangal", "TS17"},
      {"TSCu_Paranar", "TS17"},   {"MyTSCfont", "TS16"},    {"Tv_Kambar", "TAVL"},
      {"Serenka", "TAVL"},        {"Orvella", "TAVL"},      {"AA_Pomira", "QOR6"},
      {"AA-Pomira", "QOR6"},      {"TAB_Kambar", "TAB1"},   {"TAM_Kambar", "TAM1"},
      {"Thunaivan", "THUN"},      {"Latha", "U_TA"},        {"Times New Roman", ""},
      {"tsc_lower", ""},
  };
  for (const auto& [name, tag] : cases) EXPECT_EQ(classifier.ClassifyFont(name), tag) << name;
}

TEST(FontClassifier, SubstitutesInOrderOfPrecedence) {
  ConverterSettings settings;
  settings.default_tscu_font = "TSCu_Default";
  settings.default_tab_font = "TAB_Default";
  settings.font_substitutions.push_back({"Vanavil", "TAVL", "TSCu_Vanam", "(null)", "(NULL)"});
  settings.typefaces.push_back({"Vanavil", "TAVL", "Valli"});
  settings.typefaces.push_back({"Kalki", "TAVL", "Serenka"});
  FakeInstalledFonts installed;
  FontClassifier classifier(settings, installed);
  const struct {
    const char* name;
    const char* target;
    const char* expected;
  } cases[] = {
      {"Vanavil", "TS17", "TSCu_Vanam"},     // the table's cell
      {"Vanavil", "U_TA", "TSCu_Vanam"},
      {"Vanavil", "TAB1", "TAB_Valli"},      // "(null)" cell: the typeface type instead
      {"Vanavil", "QOR6", "AA_Valli"},
      {"Kalki", "QOR6", "AA_Pomira"},        // Quorel-6 names of the own typefaces
      {"Brelwin", "QOR6", "AA_Zandomir"},
      {"Orvella", "TAB1", "TAB_Orvella"},
      {"Tv_Kambar", "TS17", "TSCu_Kambar"},  // installed
      {"AA_Kambar", "TAB1", "TAB_Kambar"},
      {"Tv_Missing", "TS17", "TSCu_Default"},
      {"Tv_Missing", "QOR6", "AA_Pomira"},
      {"Thunaivan", "TAB1", "TAB_Default"},
      {"Thunaivan", "ROMN", "Thunaivan"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classifier.SubstituteFont(c.name, c.target), c.expected) << c.name << " " << c.target;
  }
}

}  // namespace
}  // namespace tavel::rtf
