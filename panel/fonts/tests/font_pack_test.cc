/*
 * Covers the package format, the work file records, family selection, collection splitting and the
 * installer. Fonts are built with the collection builder, and the installer runs in a temporary
 * folder tree made per process. ReadAll collects every font a package hands over, so reads can be
 * compared byte for byte. The installer tests drive Prepare and Release against a fake registry
 * that records which files it was given.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "panel/fonts/font_collection.h"
#include "panel/fonts/font_installer.h"
#include "panel/fonts/font_pack.h"
#include "panel/fonts/tests/collection_builder.h"
#include "tavel/files.h"

namespace tavel::fonts {
namespace {

namespace fs = std::filesystem;
using testing::MakeCollection;
using testing::MakeFont;

// The sink copies exactly `size` bytes. When the stream runs out first, it returns the FCT009
// text, which Read passes on unchanged as the outcome's error.
FontPackReader::Outcome ReadAll(const std::string& pack, std::vector<PackedFont>& fonts) {
  std::istringstream in(pack);
  return FontPackReader::Read(in, [&](const std::string& name, uint64_t size, std::istream& s) -> Status {
    std::string bytes(size, '\0');
    s.read(bytes.data(), static_cast<std::streamsize>(size));
    if (static_cast<uint64_t>(s.gcount()) != size) return Error{PackErrorText(PackRead::kCopy)};
    fonts.push_back({name, bytes});
    return Ok();
  });
}

TEST(FontPack, RoundTrip) {
  const std::vector<PackedFont> fonts = {{"Tv_Serenka.ttf", std::string("\0\1font", 6)},
                                         {"TSCu_Amuthu.ttf", ""}};
  auto pack = WriteFontPack("Tavel fonts", "v1", fonts);
  ASSERT_TRUE(pack);
  // The name is stored with 128 added to each character; the field with 9.
  const size_t first_entry = 50 + 35 + 10 + 9 + 8;
  EXPECT_EQ(static_cast<unsigned char>((*pack)[first_entry]), 'T' + 128);
  EXPECT_EQ((*pack)[50 + 35], 'v' + 9);
  EXPECT_EQ(pack->substr(50 + 35 + 10, 9), "000000002");

  std::vector<PackedFont> back;
  auto outcome = ReadAll(*pack, back);
  EXPECT_TRUE(outcome.errors.empty());
  EXPECT_EQ(outcome.header.name, "Tavel fonts");
  EXPECT_EQ(outcome.header.field.substr(0, 2), "v1");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].name, fonts[0].name);
  EXPECT_EQ(back[0].bytes, fonts[0].bytes);
  EXPECT_EQ(back[1].name, fonts[1].name);
}

TEST(FontPack, WriterTakesPlainFileNamesOnly) {
  // Each name breaks a different rule: a leading dot, a separator, a leading dot, empty, a control
  // character, and 39 bytes against the limit of 31.
  for (const char* bad : {"../x.ttf", "a/b.ttf", ".hidden", "", "a\nb", "a-name-longer-than-thirty-one-chars.ttf"}) {
    EXPECT_FALSE(WriteFontPack("p", "", {{bad, "x"}})) << bad;
  }
}

TEST(FontPack, PackageNamesAreCutBetweenWholeCharacters) {
  const std::string tamil = "\xe0\xae\xa4\xe0\xae\xae\xe0\xae\xbf";  // three 3-byte characters
  const struct { std::string name; size_t kept; } cases[] = {
      {std::string(35, 'a'), 35},
      {std::string(36, 'a'), 35},
      {std::string(33, 'a') + tamil, 33},           // the first character would end at 36
      {std::string(32, 'a') + tamil, 35},           // exactly one character fits
      {std::string(34, 'a') + "\xc3\xa9", 34},      // a 2-byte character across the end
      {tamil + tamil + tamil + tamil, 33},
  };
  // Each case is checked both on FitPackageName and after a write and read, so the stored name
  // must match the same cut.
  for (const auto& c : cases) {
    EXPECT_EQ(FitPackageName(c.name), c.name.substr(0, c.kept)) << c.name;
    std::vector<PackedFont> fonts;
    const auto outcome = ReadAll(*WriteFontPack(c.name, "", {}), fonts);
    EXPECT_EQ(outcome.header.name, c.name.substr(0, c.kept));
  }
}

TEST(FontPack, EachShortReadNamesItsStep) {
  const std::string pack = *WriteFontPack("p", "", {{"Tv_A.ttf", "0123456789"}});
  // In this pack the block is bytes 0-49, the name 50-84, the field 85-94, the count 95-103, the
  // size 104-111, the entry 112-145 and the font 146-155. A cut inside a part fails that part's
  // read at its start offset. Dropping the last byte leaves the sink a short copy at 146.
  const struct { size_t keep; const char* error; uint64_t offset; } cases[] = {
      {10, "Quorel Font Error: FCT001", 0},     {60, "Quorel Font Error: FCT002", 50},
      {90, "Quorel Font Error: FCT003", 85},    {100, "Quorel Font Error: FCT004", 95},
      {108, "Quorel Font Error: FCT005", 104},  {120, "Quorel Font Error: FCT006", 112},
      {pack.size() - 1, "Quorel Font Error: FCT009", 146},
  };
  for (const auto& c : cases) {
    std::vector<PackedFont> fonts;
    auto outcome = ReadAll(pack.substr(0, c.keep), fonts);
    ASSERT_EQ(outcome.errors.size(), 1u) << c.keep;
    EXPECT_EQ(outcome.errors[0], c.error) << c.keep;
    EXPECT_EQ(outcome.errorOffset, c.offset) << c.keep;
    EXPECT_TRUE(fonts.empty());
  }
  std::string bad_count = pack;
  // Bytes 95-103 are the count, and from_chars stops at the 'x'.
  bad_count.replace(95, 9, "00000000x");
  std::vector<PackedFont> fonts;
  EXPECT_EQ(ReadAll(bad_count, fonts).errors.at(0), "Quorel Font Error: FCT004");
}

TEST(WorkFile, RecordsRoundTripAndDamageIsContained) {
  std::string content(kWorkFileHeader);
  content += EncodeWorkRecord("tvfont-abc123");
  content += EncodeWorkRecord("tvfont-xyz9990");
  // Byte 7 follows the 7-byte header and is the first record's length byte: 13 characters plus
  // 176.
  EXPECT_EQ(static_cast<unsigned char>(content[7]), 13 + 176);
  EXPECT_EQ(DecodeWorkFile(content), (std::vector<std::string>{"tvfont-abc123", "tvfont-xyz9990"}));
  // A name that would leave the temporary folder is dropped; a cut record ends the list.
  std::string damaged(kWorkFileHeader);
  damaged += EncodeWorkRecord("../../etc/passwd");
  damaged += EncodeWorkRecord("ok");
  damaged += EncodeWorkRecord("cut-short").substr(0, 4);
  EXPECT_EQ(DecodeWorkFile(damaged), std::vector<std::string>{"ok"});
  EXPECT_TRUE(DecodeWorkFile("short").empty());
}

TEST(FontFamilies, PrefixesAndSelection) {
  const struct { const char* name; int family; } cases[] = {
      {"TSCu_Amuthu.ttf", 0}, {"Tv_Serenka.ttf", 1}, {"TAB_Orvella.ttf", 2},
      {"TAM_Serenka.ttf", 3}, {"AA_Pomira.ttf", 4},  {"TA_Serenka.ttf", 5}, {"Other.ttf", -1}};
  // "TSCu_Amuthu.ttf" matches the prefix "TSC", which is index 0. The indices follow
  // kFamilyPrefixes.
  for (const auto& c : cases) EXPECT_EQ(FontFamily(c.name), c.family) << c.name;
  // In "101111" the character at a family's index decides it: index 1 ("Tv_") is '0' and index 2
  // ("TAB_") is '1'. A name of no family stays selected even under "000000".
  EXPECT_FALSE(IsSelected("Tv_A.ttf", "101111"));
  EXPECT_TRUE(IsSelected("TAB_A.ttf", "101111"));
  EXPECT_TRUE(IsSelected("Other.ttf", "000000"));
  EXPECT_TRUE(IsSelected("TA_A.ttf", "1"));  // a short selection selects the rest
}

TEST(FontCollection, SplitsEachFontWithPackedTables) {
  const std::string a = MakeFont({{"cmap", "AAAA"}, {"head", "hhh"}});
  const std::string b = MakeFont({{"glyf", "BBBBBB"}});
  const std::string ttc = MakeCollection({a, b});
  EXPECT_EQ(*CollectionFontCount(ttc), 2u);
  // Byte equality holds because MakeFont's tables sit unpadded after the directory, and extraction
  // is expected to give back that same layout.
  EXPECT_EQ(*ExtractCollectionFont(ttc, 0), a);
  EXPECT_EQ(*ExtractCollectionFont(ttc, 1), b);
  EXPECT_FALSE(ExtractCollectionFont(ttc, 2));
  EXPECT_FALSE(CollectionFontCount(a));

  std::string broken = ttc;
  // 12 + 8 + 12 + 8 is the collection header and two font offsets, then font 0's offset table,
  // then the offset field of its first record. An offset far past the data must make extraction
  // fail.
  testing::SetBe32(broken, 12 + 8 + 12 + 8, 0x7FFFFFFF);  // font 0, table 0 offset
  EXPECT_FALSE(ExtractCollectionFont(broken, 0));
  std::string huge_count = ttc;
  // Byte 8 is the font count; 0x40000000 fonts cannot fit in this data.
  testing::SetBe32(huge_count, 8, 0x40000000);
  EXPECT_FALSE(CollectionFontCount(huge_count));
}

// Keeps the list from the last successful Add. Release counts its calls and empties the list, so a
// test can see the session cleared. Setting fail makes Add report an error.
class FakeRegistry : public SessionFontRegistry {
 public:
  std::vector<std::filesystem::path> added;
  int releases = 0;
  bool fail = false;
  Status Add(const std::vector<fs::path>& files) override {
    if (fail) return Error{"no"};
    added = files;
    return Ok();
  }
  void Release() override { ++releases, added.clear(); }
};

class Installer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named after the process id so that each process gets its own tree; TearDown removes all of
    // it.
    root_ = fs::temp_directory_path() / ("fontpack_" + std::to_string(getpid()));
    folders_ = {root_ / "home", root_ / "user", root_ / "tmp"};
    for (const auto& dir : {folders_.tavel_home, folders_.user_home, folders_.temp}) fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(root_);
  }
  // The file name doubles as the package name. A nonzero `cut` drops that many bytes from the end
  // to make a truncated package.
  void WritePack(const std::string& file, const std::vector<PackedFont>& fonts, size_t cut = 0) {
    std::string pack = *WriteFontPack(file, "", fonts);
    if (cut) pack.resize(pack.size() - cut);
    ASSERT_TRUE(WriteFileAtomically(folders_.tavel_home / file, pack));
  }
  std::set<std::string> TempFiles() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folders_.temp)) names.insert(e.path().filename().string());
    return names;
  }
  static std::set<std::string> Contents(const std::vector<fs::path>& files) {
    std::set<std::string> contents;
    for (const auto& f : files) contents.insert(*ReadWholeFile(f));
    return contents;
  }

  fs::path root_;
  FontFolders folders_;
  FakeRegistry registry_;
};

TEST_F(Installer, ExtractsOnceThenReusesTheWorkFile) {
  WritePack("a.fpk", {{"Tv_Serenka.ttf", "tavel"}, {"TAB_Orvella.ttf", "tab"}, {"Other.ttf", "other"}});
  // Cutting 3 bytes shortens "q6-font-cut", the last font of b.fpk, so only its copy fails and
  // "tscii" before it is kept.
  WritePack("b.fpk", {{"TSCu_Amuthu.ttf", "tscii"}, {"AA_Pomira.ttf", "q6-font-cut"}}, 3);
  FontInstaller installer(folders_, "111111", registry_);
  auto first = installer.Prepare(false);
  EXPECT_TRUE(first.extracted);
  // The cut package loses its last font and says so; everything else is installed.
  EXPECT_EQ(first.errors, std::vector<std::string>{"Quorel Font Error: FCT009"});
  EXPECT_EQ(Contents(registry_.added), (std::set<std::string>{"tavel", "tab", "other", "tscii"}));
  const auto files = TempFiles();
  // Four files: all three from a.fpk, since "111111" selects every family and "Other.ttf" has
  // none, plus "tscii". The work file lies in user_home and is not counted.
  EXPECT_EQ(files.size(), 4u);

  FontInstaller again(folders_, "111111", registry_);
  auto second = again.Prepare(false);
  // The second installer finds a work file listing four fonts that all exist, so the packages are
  // not read.
  EXPECT_FALSE(second.extracted);
  EXPECT_EQ(TempFiles(), files);
  EXPECT_EQ(registry_.added.size(), 4u);

  // A missing font, or the reload flag, extracts anew and drops the old files.
  fs::remove(registry_.added[0]);
  auto third = again.Prepare(false);
  EXPECT_TRUE(third.extracted);
  EXPECT_EQ(TempFiles().size(), 4u);
  auto fourth = again.Prepare(true);
  EXPECT_TRUE(fourth.extracted);
  EXPECT_EQ(TempFiles().size(), 4u);
  EXPECT_EQ(registry_.added.size(), 4u);
  again.Release();
  EXPECT_TRUE(registry_.added.empty());
}

TEST_F(Installer, DeselectedFamilyAndCollectionsAreLeftOut) {
  const std::string font0 = MakeFont({{"cmap", "zero"}});
  const std::string font1 = MakeFont({{"cmap", "one!"}});
  WritePack("a.fpk", {{"Tv_Serenka.ttf", "tavel"}, {"TAB_Orvella.ttf", "tab"},
                      {"TSCu_All.ttc", MakeCollection({font0, font1})}});
  FontInstaller installer(folders_, "101111", registry_);  // "Tv_" deselected
  auto report = installer.Prepare(false);
  EXPECT_TRUE(report.errors.empty());
  // Collection font 0 is selected, font 1 is not; the collection file itself goes.
  EXPECT_EQ(Contents(registry_.added), (std::set<std::string>{"tab", font0}));
  EXPECT_EQ(TempFiles().size(), 2u);
}

TEST_F(Installer, Failures) {
  WritePack("a.fpk", {{"Tv_A.ttf", "x"}});
  registry_.fail = true;
  FontInstaller installer(folders_, "111111", registry_);
  // The registry's refusal reaches the report as "Cannot Load Font", not as the registry's own
  // message "no".
  EXPECT_EQ(installer.Prepare(false).errors, std::vector<std::string>{"Cannot Load Font"});

  registry_.fail = false;
  fs::remove_all(folders_.temp);
  FontInstaller no_temp(folders_, "111111", registry_);
  // With the temporary folder gone and reload forcing extraction, the error is FCT007, the
  // kTempFolder step.
  EXPECT_EQ(no_temp.Prepare(true).errors, std::vector<std::string>{"Quorel Font Error: FCT007"});

  fs::create_directories(folders_.temp);
  FontFolders no_user_home = folders_;
  no_user_home.user_home = root_ / "missing";
  FontInstaller no_work_file(no_user_home, "111111", registry_);
  // The folder is back, so this case fails only on the work file, whose folder does not exist.
  EXPECT_EQ(no_work_file.Prepare(false).errors, std::vector<std::string>{"Quorel Error FS0002"});
}

TEST_F(Installer, EmptyWorkFileIsRebuilt) {
  WritePack("a.fpk", {{"Tv_A.ttf", "x"}});
  // A work file holding just the header lists no fonts, and that is expected to count as no usable
  // work file.
  ASSERT_TRUE(WriteFileAtomically(folders_.user_home / kWorkFileName, kWorkFileHeader));
  FontInstaller installer(folders_, "111111", registry_);
  auto report = installer.Prepare(false);
  EXPECT_TRUE(report.extracted);
  EXPECT_EQ(registry_.added.size(), 1u);
}

}  // namespace
}  // namespace tavel::fonts
