// The converter's windows on the offscreen platform: the font table a chosen document
// fills, the user's corrections steering the conversion, and the settings file round trip.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include <cstdlib>
#include <filesystem>

#include "rtfconv/ui/tform1.h"
#include "rtfconv/ui/tsettings_form.h"
#include "tavel/files.h"
#include "ui/testing/window_test.h"

namespace tavel::rtf {
namespace {

namespace fs = std::filesystem;
using ui::MessageAnswer;
using ui::testing::Find;

// Fixture that drives the converter and settings windows; program() and answers come from
// WindowTest. Answers are queued before each step that raises a dialog and are consumed in order.
class ConverterWindowTest : public ui::testing::WindowTest {
 protected:
  // A copy of a fixture document in a folder of its own.
  fs::path Document(const char* name) {
    // The folder is named after the process id, so concurrent runs of the test binary do not share
    // copies.
    const fs::path folder = fs::temp_directory_path() / ("rtfconv_window_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path copy = folder / name;
    // The fixture is read from the source tree named by the TAVEL_SOURCE_DIR environment variable,
    // which must be set.
    fs::copy_file(fs::path(std::getenv("TAVEL_SOURCE_DIR")) / "rtfconv/tests/fixtures" / name, copy,
                  fs::copy_options::overwrite_existing);
    // Earlier outputs, named with a target prefix before the document name, are removed so that no
    // test begins with an overwrite prompt.
    for (const char* prefix : {"Uni_", "TSC_", "TAB_", "QUR_"}) fs::remove(folder / (prefix + std::string(name)));
    return copy;
  }

  // Sets the target before entering the path, so the document's font table is filled once for that
  // target. edFileNameEnter is then called directly, as pressing Enter would.
  static void Choose(TForm1& form, const fs::path& document, int target) {
    Find<QComboBox>(&form, "cbTgtEncoding")->setCurrentIndex(target);
    Find<QLineEdit>(&form, "edFileName")->setText(QString::fromStdString(document.string()));
    form.edFileNameEnter();
  }

  // Collects the text of every column of one font table row, so a whole row can be compared in one
  // expectation.
  static std::vector<std::string> Row(TForm1& form, int row) {
    auto* table = Find<QTableWidget>(&form, "FontTable");
    std::vector<std::string> cells;
    for (int c = 0; c < table->columnCount(); ++c) cells.push_back(table->item(row, c)->text().toStdString());
    return cells;
  }

  // The conversion runs on a worker thread; QTRY keeps the event loop running, for up to 20
  // seconds, so the queued progress and completion calls are delivered.
  void ConvertAndWait(TForm1& form) {
    Find<QPushButton>(&form, "btnConvert")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!form.converting(), 20000);
  }
};

TEST_F(ConverterWindowTest, ChoosingADocumentFillsTheFontTableAndFollowsTheTarget) {
  const fs::path document = Document("tavel_letter.rtf");
  TForm1 form(program());
  Choose(form, document, 2);  // Unicode
  EXPECT_EQ(form.windowTitle().toStdString(), "Quorel Rich Text Converter - tavel_letter.rtf");
  // The plain Latin font gets no encoding, substitute or convert flag, while the Tavel font gets
  // TAVL, the default TSCu substitute and Y.
  ASSERT_EQ(Find<QTableWidget>(&form, "FontTable")->rowCount(), 2);
  EXPECT_EQ(Row(form, 0), (std::vector<std::string>{"0", "Times New Roman", "", "", ""}));
  EXPECT_EQ(Row(form, 1), (std::vector<std::string>{"1", "Tv_Kambar", "TAVL", "TSCu_Serenka", "Y"}));
  auto* status = Find<QStatusBar>(&form, "StatusBar1");
  EXPECT_EQ(status->currentMessage().toStdString(),
            "Converted file will be saved as " + (document.parent_path() / "Uni_tavel_letter.rtf").string());

  // Changing only the target refreshes the substitute and the output name, with no new document
  // chosen.
  Find<QComboBox>(&form, "cbTgtEncoding")->setCurrentIndex(1);  // TAB
  EXPECT_EQ(Row(form, 1)[3], "TAB_Serenka");
  EXPECT_NE(status->currentMessage().toStdString().find("TAB_tavel_letter.rtf"), std::string::npos);
}

// Converts the same document to the same output three times. From the second run on, each run
// first meets the overwrite question and then the result message.
TEST_F(ConverterWindowTest, TheUsersCorrectionsSteerTheConversion) {
  const fs::path document = Document("tavel_letter.rtf");
  const fs::path target = document.parent_path() / "Uni_tavel_letter.rtf";
  TForm1 form(program());
  Choose(form, document, 2);

  // Only the result message is queued, since no output exists yet.
  answers.Answer(MessageAnswer::kOk);  // "Conversion Done!"
  ConvertAndWait(form);
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked.back().text, "Conversion Done!");
  // View appears only after a successful conversion.
  EXPECT_TRUE(Find<QPushButton>(&form, "btnView")->isVisibleTo(&form));
  auto converted = ReadWholeFile(target);
  ASSERT_TRUE(converted.ok());
  EXPECT_NE(converted->find("\\u2965?\\u3006?"), std::string::npos);  // ka + aa from Tavel

  // Read as TSCII instead, the same bytes are other letters.
  form.SetEncodingInFTable(1, "TSCII 1.7");
  // Choosing a menu caption stores its tag in the Enc column.
  EXPECT_EQ(Row(form, 1)[2], "TS17");
  answers.Answer(MessageAnswer::kYes);  // overwrite
  answers.Answer(MessageAnswer::kOk);
  ConvertAndWait(form);
  converted = ReadWholeFile(target);
  ASSERT_TRUE(converted.ok());
  EXPECT_EQ(converted->find("\\u2965?\\u3006?"), std::string::npos);

  // Not converting the only Tamil font leaves nothing to convert: said so, target kept.
  form.SetConvertInFTable(1, false);
  // Turning conversion off shows N in the Cnv column.
  EXPECT_EQ(Row(form, 1)[4], "N");
  answers.Answer(MessageAnswer::kYes);
  answers.Answer(MessageAnswer::kOk);
  ConvertAndWait(form);
  // A run with nothing to convert ends with kNothingConvertedMessage instead of the done text. It
  // leaves the earlier output in place and keeps View hidden.
  EXPECT_EQ(answers.asked.back().text, kNothingConvertedMessage);
  EXPECT_TRUE(fs::exists(target));
  EXPECT_FALSE(Find<QPushButton>(&form, "btnView")->isVisibleTo(&form));
  // Every queued answer must have been consumed, meaning each expected dialog was shown.
  EXPECT_TRUE(answers.allAnswered());
}

// Saves settings, opens the settings form on the loaded copy, edits a line field and some table
// cells, saves through the button, then reloads the file to see the edits.
TEST_F(ConverterWindowTest, SettingsFormRoundTripsTheFile) {
  const fs::path file = fs::temp_directory_path() / ("rtfshift_window_" + std::to_string(::getpid()) + ".cfg");
  ConverterSettings settings;
  settings.font_substitutions.push_back({"Kalki", "TAVL", "TSCu_Kalki", "TAB_Kalki", "AA_Kalki"});
  settings.typefaces.push_back({"Kural", "TS17", "Valluvar"});
  ASSERT_TRUE(SaveConverterSettings(file, settings));

  ConverterSettings loaded = LoadConverterSettings(file).settings;
  // The form edits loaded in place, which the final expectation on loaded relies on.
  TSettingsForm form(loaded, file);
  // The default TSCu font was never set, so the built-in default is shown.
  EXPECT_EQ(Find<QLineEdit>(&form, "txtDefTSCuFont")->text().toStdString(), "TSCu_Serenka");
  auto* fonts = Find<QTableWidget>(&form, "FontSubTable");
  auto* typefaces = Find<QTableWidget>(&form, "TypeSubTable");
  EXPECT_EQ(fonts->item(0, 2)->text().toStdString(), "TSCu_Kalki");
  EXPECT_EQ(typefaces->item(0, 2)->text().toStdString(), "Valluvar");

  Find<QLineEdit>(&form, "txtDefQUOREL6Font")->setText("AA_Tilvane");
  // Filling row 1, the row after the single saved entry, yields a second substitution row when
  // saved.
  fonts->setItem(1, 0, new QTableWidgetItem("Bharathi"));
  fonts->setItem(1, 1, new QTableWidgetItem("TS17"));
  typefaces->setItem(0, 2, new QTableWidgetItem("Ilango"));
  Find<QPushButton>(&form, "btnSaveOptions")->click();
  EXPECT_EQ(Find<QStatusBar>(&form, "StatusBar1")->currentMessage().toStdString(), "Settings Saved");

  const ConverterSettings saved = LoadConverterSettings(file).settings;
  EXPECT_EQ(saved.default_quorel6_font, "AA_Tilvane");
  ASSERT_EQ(saved.font_substitutions.size(), 2u);
  EXPECT_EQ(saved.font_substitutions[1].src_font, "Bharathi");
  EXPECT_EQ(saved.font_substitutions[1].encoding, "TS17");
  ASSERT_EQ(saved.typefaces.size(), 1u);
  EXPECT_EQ(saved.typefaces[0].subst_type, "Ilango");
  EXPECT_EQ(loaded.default_quorel6_font, "AA_Tilvane");  // the converter reads the saved tables
  fs::remove(file);
}

}  // namespace
}  // namespace tavel::rtf
