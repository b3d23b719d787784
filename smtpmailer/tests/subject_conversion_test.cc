/*
 * Tests ConvertSubject, which writes the subject to a work file, asks a ControlPanel to convert
 * that file in place for a given encoding, and reads the result back as the new subject. It keeps
 * the typed subject, with a message, when the panel is absent, does not answer, or the file cannot
 * be written. FakePanel implements ControlPanel with switches for presence and answering, an
 * optional hook run when conversion is asked, and a call counter. Each test works in its own
 * directory named by pid and test name.
 */
#include "smtpmailer/core/subject_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

#include "tavel/files.h"

namespace tavel::smtpmailer {
namespace {

class FakePanel : public ControlPanel {
 public:
  bool present = true;
  bool answers = true;
  std::function<void(uint32_t)> convert;
  int calls = 0;
  bool Present() override { return present; }
  bool RomaniseWorkFile(uint32_t encoding) override {
    ++calls;
    if (convert) convert(encoding);
    return answers;
  }
};

class SubjectConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and the test name give each test its own empty directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("subject-conv-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    file_ = SubjectWorkFile(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_, file_;
};

TEST_F(SubjectConversionTest, PanelConvertsTheFileInPlaceAndTheResultIsReadBack) {
  FakePanel panel;
  std::string seen;
  uint32_t seen_encoding = 0;
  // The hook reads the work file at the moment the panel is asked, which checks what
  // ConvertSubject wrote, and then overwrites it as a converting panel would.
  panel.convert = [&](uint32_t encoding) {
    seen = ReadWholeFile(file_).value();
    seen_encoding = encoding;
    ASSERT_TRUE(WriteFileAtomically(file_, "vanakkam"));
  };
  const std::string tamil_bytes = "\xAA\xE0\xAB \x0A";
  SubjectConversion r = ConvertSubject(panel, file_, tamil_bytes, 49202);
  EXPECT_EQ(file_.filename(), "mailer_s");
  EXPECT_EQ(seen, tamil_bytes);  // the subject's bytes exactly, no line end added
  EXPECT_EQ(seen_encoding, 49202u);
  EXPECT_TRUE(r.converted);
  EXPECT_EQ(r.subject, "vanakkam");
  EXPECT_TRUE(r.message.empty());
}

TEST_F(SubjectConversionTest, SubjectIsSentAsTypedWhenThePanelCannotConvert) {
  struct Case {
    const char* name;
    bool present, answers;
    bool folder_missing;
    std::string message;
  };
  const Case cases[] = {
      {"no panel", false, true, false, kPanelNotRunningMessage},
      {"panel gone while converting", true, false, false, kPanelNotRunningMessage},
      {"work file cannot be written", true, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePanel panel;
    panel.present = c.present;
    panel.answers = c.answers;
    // Each hook writes "half" to the file, yet the result must still be the typed subject.
    panel.convert = [&](uint32_t) { (void)WriteFileAtomically(file_, "half"); };
    // A file inside a folder that does not exist cannot be written, so ConvertSubject stops before
    // asking the panel and returns its own message.
    const auto file = c.folder_missing ? dir_ / "missing" / "mailer_s" : file_;
    SubjectConversion r = ConvertSubject(panel, file, "Tamil subject", 49201);
    EXPECT_FALSE(r.converted);
    EXPECT_EQ(r.subject, "Tamil subject");
    if (c.message.empty()) {
      EXPECT_FALSE(r.message.empty());
      EXPECT_EQ(panel.calls, 0);  // never asked to convert a file that was not written
    } else {
      EXPECT_EQ(r.message, c.message);
    }
  }
}

// The old file is longer than the new subject, and this FakePanel leaves the file untouched.
// Reading back exactly "new" therefore shows the write replaced the whole file instead of
// overwriting its start.
TEST_F(SubjectConversionTest, AnOldWorkFileIsReplacedNotAppendedTo) {
  ASSERT_TRUE(WriteFileAtomically(file_, "a much longer subject from an earlier send"));
  FakePanel panel;
  SubjectConversion r = ConvertSubject(panel, file_, "new", 49201);
  EXPECT_TRUE(r.converted);
  EXPECT_EQ(r.subject, "new");
}

}  // namespace
}  // namespace tavel::smtpmailer
