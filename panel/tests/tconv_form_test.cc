/*
 * Tests for TConvForm that drive it only through its widgets, found by object name, against files
 * in a temporary directory and the stored settings. The first test writes two lines of 8-bit
 * Tamil, checks that the form detects the source encoding and converts it to the expected UTF-8.
 * It also checks that a cleared check box is written back to the stored settings. The second
 * cancels a long conversion and checks that no output or temporary file is left behind. The third
 * answers message boxes in advance and checks which refusal each click produces.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>

#include <cstdlib>
#include <filesystem>

#include "engine/charset.h"
#include "panel/ui/tconv_form.h"
#include "platform/testing/testing.h"
#include "tavel/files.h"
#include "ui/core/tamil_text.h"
#include "ui/testing/window_test.h"

namespace tavel::panel {
namespace {

using ui::MessageAnswer;
using ui::testing::Find;
using ui::testing::StoredSettings;

class ConvFormTest : public ui::testing::WindowTest {
 protected:
  // TConvForm is built on the directory named by the TAVEL_HOME environment variable.
  std::filesystem::path Home() const { return std::getenv("TAVEL_HOME"); }
  // A conversion that already ended, or never started, has emitted finished or never will, so the
  // spy count is read at once; otherwise the test waits up to 20 seconds for the signal.
  bool WaitForEnd(TConvForm& form, QSignalSpy& spy) {
    return form.running() ? spy.wait(20000) : spy.count() > 0;
  }
  // Settings as stored when the fixture is made; the tests compare them with StoredSettings() read
  // again after a conversion.
  TAVELINI settings = StoredSettings();
  tavel::testing::TempDir dir;
};

TEST_F(ConvFormTest, DetectsConvertsAndStoresTheChecks) {
  // The UTF-8 line is turned into the bytes of the engine::kTavel encoding; the text is doubled on
  // the next line, so the output must hold two lines.
  const std::string tavel = *ui::Utf8ToTamil("தமிழ் மொழி எழுத்து\n", engine::kTavel);
  const auto source = dir.Write("letter.txt", tavel + tavel);
  TConvForm form(settings, Home());
  Find<QCheckBox>(&form, "CnvRetHtml")->setChecked(false);
  form.SetSourceFile(QString::fromStdString(source.string()));
  // The index of the source list is mapped back through the form's encoding table to confirm the
  // detected name.
  EXPECT_EQ(form.encodings().entries()[Find<QComboBox>(&form, "SrcFileType")->currentIndex()].name, "Tavel Tamil");
  EXPECT_EQ(Find<QStatusBar>(&form, "StatusBar")->currentMessage(), "Source Encoding detected as Tavel !");
  // Sets the destination side to Unicode, so source and destination encodings differ and the
  // conversion is allowed.
  form.ShowDetectedEncoding(ConverterId::kTargetUnicode, "dst");
  form.SetTargetFile(QString::fromStdString((dir / "letter-u.txt").string()));
  QSignalSpy ended(&form, &TConvForm::finished);
  Find<QPushButton>(&form, "CnvConvert")->click();
  ASSERT_TRUE(WaitForEnd(form, ended));
  // The first argument of finished is the success flag.
  EXPECT_TRUE(ended.at(0).at(0).toBool());
  EXPECT_EQ(dir.Read("letter-u.txt"), "தமிழ் மொழி எழுத்து\nதமிழ் மொழி எழுத்து\n");
  // Reading the settings again shows that the unchecked CnvRetHtml box was stored during the
  // conversion.
  EXPECT_FALSE(StoredSettings().CnvRetHtml);
  EXPECT_TRUE(Find<QPushButton>(&form, "DstFileView")->isEnabled());
}

TEST_F(ConvFormTest, CancelLeavesNoTargetAndTheSourceUnchanged) {
  std::string big;
  const std::string line = *ui::Utf8ToTamil("தமிழ் மொழி எழுத்து பெரிய கோப்பு\n", engine::kTavel);
  while (big.size() < (64u << 20)) big += line;
  const auto source = dir.Write("big.txt", big);
  TConvForm form(settings, Home());
  form.SetSourceFile(QString::fromStdString(source.string()));
  form.ShowDetectedEncoding(ConverterId::kTargetUnicode, "dst");
  form.SetTargetFile(QString::fromStdString((dir / "big-u.txt").string()));
  QSignalSpy ended(&form, &TConvForm::finished);
  Find<QPushButton>(&form, "CnvConvert")->click();
  ASSERT_TRUE(form.running());
  // While converting, the Cancel button reads Cancel; once stopped it reads Quit again, as the
  // last check shows.
  EXPECT_EQ(Find<QPushButton>(&form, "CnvCancel")->text(), "&Cancel");
  Find<QPushButton>(&form, "CnvCancel")->click();
  ASSERT_TRUE(WaitForEnd(form, ended));
  EXPECT_FALSE(ended.at(0).at(0).toBool());
  EXPECT_FALSE(std::filesystem::exists(dir / "big-u.txt"));
  // The source keeps its full size, so cancelling never truncates or rewrites it.
  EXPECT_EQ(std::filesystem::file_size(source), big.size());
  size_t files = 0;
  // Every entry in the temporary directory is counted; only the source file may remain.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1u) << "no temporary file is left";
  EXPECT_EQ(Find<QPushButton>(&form, "CnvCancel")->text(), "&Quit");
}

// No file is set and no encoding detected, so the answers queued in advance are used in order.
TEST_F(ConvFormTest, RefusesWithoutFilesOrWithTheSameEncoding) {
  TConvForm form(settings, Home());
  answers.Answer(MessageAnswer::kOk);
  // With both lists on their first entry the encodings are equal, and that refusal is given before
  // the missing files are reported.
  Find<QPushButton>(&form, "CnvConvert")->click();  // both lists on their first entry
  answers.Answer(MessageAnswer::kOk);
  form.ShowDetectedEncoding(ConverterId::kTargetUnicode, "dst");
  Find<QPushButton>(&form, "CnvConvert")->click();
  // Each click produced exactly one message box, and neither started a conversion.
  ASSERT_EQ(answers.asked.size(), 2u);
  EXPECT_EQ(answers.asked[0].text, "Source and Destination files are of the same encoding.  No conversion neccessary !");
  EXPECT_EQ(answers.asked[1].text, "Either source or destination file is not given. Conversion cannot be done.");
  EXPECT_FALSE(form.running());
}

}  // namespace
}  // namespace tavel::panel
