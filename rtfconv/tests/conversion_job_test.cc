/*
 * Tests the file-level conversion job: how the target and working-copy paths are named, that
 * ConvertFile writes the converted document beside its source and leaves only the source and the
 * target behind, and how each failure is reported. Every ConvertFileTest case runs in its own
 * temporary directory, which TearDown removes. Convert first loads the source's font table into a
 * fresh FontGrid for the TS17 target and returns any load error unchanged. Only then does it call
 * ConvertFile, recording every progress callback so that a case can check the final report.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "rtfconv/conversion_job.h"
#include "tavel/files.h"

namespace tavel::rtf {
namespace {

namespace fs = std::filesystem;

// The target name puts the prefix before the file name and keeps the directory. The working copy
// replaces the extension with "~", or appends ".~" when there is none, as README shows. The
// editor-document check accepts the extension in either case.
TEST(ConversionPaths, TargetAndWorkingCopyNames) {
  EXPECT_EQ(TargetPathFor("/docs/letter.rtf", "TSC_"), fs::path("/docs/TSC_letter.rtf"));
  EXPECT_EQ(TargetPathFor("letter.qrt", "Uni_"), fs::path("Uni_letter.qrt"));
  EXPECT_EQ(WorkingCopyPathFor("/docs/letter.rtf"), fs::path("/docs/letter.~"));
  EXPECT_EQ(WorkingCopyPathFor("/docs/README"), fs::path("/docs/README.~"));
  EXPECT_TRUE(IsEditorDocument("a/b.qrt"));
  EXPECT_TRUE(IsEditorDocument("a/b.QRT"));
  EXPECT_FALSE(IsEditorDocument("a/b.rtf"));
}

class ConvertFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep concurrent runs and separate tests apart, so Files()
    // sees only this test's output.
    dir_ = fs::temp_directory_path() /
           ("tavel_rtfjob_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Sorting makes the expected lists independent of directory order. In byte order the upper-case
  // "TSC_" prefix sorts before "doc".
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  Result<ConversionReport> Convert(const fs::path& source, const fs::path& target) {
    FontGrid grid;
    auto loaded = LoadFontTableFromFile(source, grid, classifier_, "TS17");
    if (!loaded) return loaded.error();
    FileConversionOptions options;
    options.target_tag = "TS17";
    options.progress = [this](uint64_t done, uint64_t total) { progress_.emplace_back(done, total); };
    return ConvertFile(source, target, grid, classifier_, options);
  }

  fs::path dir_;
  ConverterSettings settings_;
  NoInstalledFonts installed_;
  FontClassifier classifier_{settings_, installed_};
  std::vector<std::pair<uint64_t, uint64_t>> progress_;
};

// Font 1 is a Tavel font whose run holds byte 0x8d and a raw control byte 0x01; the expected
// output shows the control byte written back as "\'01" after conversion.
constexpr char kDoc[] = "{\\rtf1\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Tv_Kambar;}}\\f1 \\'8d\x01}";

// Only the source and TSC_doc.rtf remain after success, so no working copy is left behind. The
// font table entry is also renamed to its substitute.
TEST_F(ConvertFileTest, WritesTheTargetBesideTheSourceAndCleansUp) {
  ASSERT_TRUE(WriteFileAtomically(dir_ / "doc.rtf", kDoc));
  auto report = Convert(dir_ / "doc.rtf", TargetPathFor(dir_ / "doc.rtf", "TSC_"));
  ASSERT_TRUE(report) << report.error().message;
  EXPECT_EQ(*ReadWholeFile(dir_ / "TSC_doc.rtf"),
            "{\\rtf1\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 TSCu_Serenka;}}\\f1 \\'b8\\'01}");
  EXPECT_EQ(Files(), (std::vector<std::string>{"TSC_doc.rtf", "doc.rtf"}));
  // The last progress pair has done equal to total, so the job reported that it had finished.
  ASSERT_FALSE(progress_.empty());
  EXPECT_EQ(progress_.back().first, progress_.back().second);
}

// Tracing the braces: "{\rtf1" makes 1, "{\fonttbl" 2, "{\f0" 3, the two closes bring it back to
// 1, and the final "{" makes 2. That is the BCount in the message. The earlier target keeps its
// bytes, so a failed run does not overwrite it.
TEST_F(ConvertFileTest, FailureLeavesAnExistingTargetAndNoStrayFiles) {
  ASSERT_TRUE(WriteFileAtomically(dir_ / "doc.rtf", "{\\rtf1{\\fonttbl{\\f0 Tv_A;}}{"));
  ASSERT_TRUE(WriteFileAtomically(dir_ / "TSC_doc.rtf", "earlier result"));
  auto report = Convert(dir_ / "doc.rtf", dir_ / "TSC_doc.rtf");
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().message, "Conversion Error. BCount = 2");
  EXPECT_EQ(*ReadWholeFile(dir_ / "TSC_doc.rtf"), "earlier result");
  EXPECT_EQ(Files(), (std::vector<std::string>{"TSC_doc.rtf", "doc.rtf"}));
}

// A link planted under the working copy's or the target's name never gets its file written.
TEST_F(ConvertFileTest, PlantedLinksAreNotWrittenThrough) {
  ASSERT_TRUE(WriteFileAtomically(dir_ / "doc.rtf", kDoc));
  ASSERT_TRUE(WriteFileAtomically(dir_ / "victim.txt", "precious"));
  // doc.~ is the working-copy name for doc.rtf. victim.txt keeps its contents, and the file list
  // shows that doc.~ no longer exists afterwards.
  fs::create_symlink("victim.txt", dir_ / "doc.~");
  auto report = Convert(dir_ / "doc.rtf", dir_ / "TSC_doc.rtf");
  ASSERT_TRUE(report) << report.error().message;
  EXPECT_EQ(*ReadWholeFile(dir_ / "victim.txt"), "precious");
  EXPECT_EQ(Files(), (std::vector<std::string>{"TSC_doc.rtf", "doc.rtf", "victim.txt"}));
}

// One group is still open (count 1), yet the .qrt file converts and the count is only reported.
// The options are the same as for .rtf, so ConvertFile decides from the extension alone.
TEST_F(ConvertFileTest, EditorDocumentsSkipTheBraceCheck) {
  ASSERT_TRUE(WriteFileAtomically(dir_ / "note.qrt", "{\\rtf1{\\fonttbl{\\f0 Tv_A;}}\\'8d"));
  auto report = Convert(dir_ / "note.qrt", dir_ / "TSC_note.qrt");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->brace_count, 1);
  EXPECT_EQ(*ReadWholeFile(dir_ / "TSC_note.qrt"), "{\\rtf1{\\fonttbl{\\f0 TSCu_Serenka;}}\\'b8");
}

// Three failures are checked. A missing source fails both the font-table load and the conversion.
// A directory standing at the target name cannot be written. A target inside a missing directory
// fails to open, and the system error text is appended to the message.
TEST_F(ConvertFileTest, UnreadableSourcesAndTargetsAreReported) {
  FontGrid grid;
  auto loaded = LoadFontTableFromFile(dir_ / "missing.rtf", grid, classifier_, "TS17");
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().message, "Cannot load Font Table from : " + (dir_ / "missing.rtf").string());

  FileConversionOptions options;
  options.target_tag = "TS17";
  auto report = ConvertFile(dir_ / "missing.rtf", dir_ / "TSC_missing.rtf", grid, classifier_, options);
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().message,
            "ConvertDocContent: Cannot open " + (dir_ / "missing.rtf").string());

  ASSERT_TRUE(WriteFileAtomically(dir_ / "doc.rtf", kDoc));
  fs::create_directory(dir_ / "TSC_doc.rtf");
  report = ConvertFile(dir_ / "doc.rtf", dir_ / "TSC_doc.rtf", grid, classifier_, options);
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().message,
            "Cannot write to " + (dir_ / "TSC_doc.rtf").string() + ". The file may be in use");
  report = ConvertFile(dir_ / "doc.rtf", dir_ / "nowhere" / "TSC_doc.rtf", grid, classifier_, options);
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().message,
            "ConvertDocContent: Cannot open " + (dir_ / "nowhere" / "TSC_doc.rtf").string() +
                ": No such file or directory");
  // None of these failures leaves a working copy behind.
  EXPECT_FALSE(fs::exists(dir_ / "doc.~"));
}

}  // namespace
}  // namespace tavel::rtf
