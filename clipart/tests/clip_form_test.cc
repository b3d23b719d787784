// The clip art window on Qt's offscreen platform: its list, pictures, clipboard, the
// catalogue's place and its messages, with message boxes answered by the test.
#include "clipart/ui/clip_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "clipart/core/catalogue.h"
#include "clipart/core/dbf_writer.h"
#include "tavel/files.h"
#include "ui/core/tamil_text.h"
#include "ui/testing/window_test.h"
#include "ui/text8.h"

namespace tavel::clipart {
namespace {

namespace fs = std::filesystem;
using ui::MessageAnswer;
using ui::testing::Find;

// Each test gets fresh program and user folders under a temporary root named after the process,
// and they are removed afterwards. The message box answers (answers), the opened help pages
// (desktop) and program() come from WindowTest.
class ClipFormTest : public ui::testing::WindowTest {
 protected:
  // The base fixture is set up first and torn down last, so the folders are gone before it tears
  // down.
  void SetUp() override {
    WindowTest::SetUp();
    root_ = fs::temp_directory_path() / ("qclipart-" + std::to_string(::getpid()));
    // This clears anything left over by an earlier run that had the same process id.
    fs::remove_all(root_);
    fs::create_directories(root_ / "program");
    fs::create_directories(root_ / "user");
  }
  void TearDown() override {
    fs::remove_all(root_);
    WindowTest::TearDown();
  }

  static fs::path Shipped() { return program().tavelHome() / "clipart"; }

  // The first `count` shipped pictures with their names, as a catalogue in `folder`; then,
  // when asked, a record whose picture is no metafile.
  static void WriteCatalogue(const fs::path& folder, size_t count, bool broken = false) {
    // The pictures and names are taken from the shipped catalogue, then stored again with
    // StoredPicture, with FILE_SIZE set to the stored length as qcan8gen does.
    Result<Catalogue> shipped = Catalogue::Open(Shipped() / kCatalogueTable);
    ASSERT_TRUE(shipped) << shipped.error().message;
    Result<DbfWriter> writer = DbfWriter::Create(CatalogueFields());
    ASSERT_TRUE(writer);
    for (size_t i = 0; i < count; ++i) {
      const std::string stored = StoredPicture(*shipped->Picture(i));
      const std::string size = std::to_string(stored.size());
      const std::string_view row[] = {shipped->Name(i, false), shipped->Name(i, true), shipped->FileName(i), stored,
                                      size};
      ASSERT_TRUE(writer->AddRecord(row));
    }
    // The extra record's picture bytes are not a metafile, so drawing it fails.
    if (broken) {
      const std::string stored = StoredPicture("no metafile");
      const std::string size = std::to_string(stored.size());
      const std::string_view row[] = {"Broken", "\xAA", "broken.svg", stored, size};
      ASSERT_TRUE(writer->AddRecord(row));
    }
    ASSERT_TRUE(WriteFileAtomically(folder / kCatalogueTable, writer->TableBytes({})));
    ASSERT_TRUE(WriteFileAtomically(folder / kCatalogueMemo, writer->MemoBytes()));
  }

  // Controls are found by their object names.
  QListWidget* List(TForm1& form) { return Find<QListWidget>(&form, "ListBox1"); }
  QString Status(TForm1& form) { return form.statusBar()->currentMessage(); }

  fs::path root_;
};

TEST_F(ClipFormTest, ListsShowsAndCopiesTheShippedPictures) {
  const fs::path temp = root_ / "tmp";
  fs::create_directories(temp);
  // TMPDIR is pointed at an empty folder so the end of the test can check that drawing left no
  // files; the old value is kept to restore.
  const std::string oldTemp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  setenv("TMPDIR", temp.c_str(), 1);

  // The third member is true here, so the shipped folder counts as local and the catalogue is read
  // in place.
  TForm1 form({Shipped(), root_ / "user", true});
  ASSERT_TRUE(form.Start());
  EXPECT_EQ(form.browser().catalogPath(), Shipped() / kCatalogueTable);
  Result<Catalogue> catalogue = Catalogue::Open(Shipped() / kCatalogueTable);
  ASSERT_TRUE(catalogue);
  QListWidget* list = List(form);
  ASSERT_EQ(static_cast<size_t>(list->count()), catalogue->Count());
  EXPECT_EQ(list->item(0)->text(), ui::EightBitToQString(catalogue->Name(0, false)));
  EXPECT_FALSE(form.image()->hasPicture());

  // Copy before any picture is shown.
  answers.Answer(MessageAnswer::kOk);
  Find<QPushButton>(&form, "CopyButton")->click();
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].text, "No Image to Copy");
  const QMimeData* nothing = QGuiApplication::clipboard()->mimeData();
  // The clipboard may be empty or hold other data; only the metafile format has to be absent.
  EXPECT_TRUE(nothing == nullptr || !nothing->hasFormat(kMetafileMimeType));

  // A leftover message lets the test see that choosing a picture clears the status bar.
  form.statusBar()->showMessage("left over");
  const int last = list->count() - 1;
  list->setCurrentRow(last);
  ASSERT_TRUE(form.image()->hasPicture());
  EXPECT_EQ(form.image()->metafile(), *catalogue->Picture(static_cast<size_t>(last)));
  EXPECT_TRUE(Status(form).isEmpty());

  // A double click (or Enter) copies: the metafile, its SVG and a picture.
  emit list->itemDoubleClicked(list->currentItem());
  EXPECT_EQ(Status(form), "Image Copied to Clipboard");
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->data(kMetafileMimeType).toStdString(), form.image()->metafile());
  EXPECT_TRUE(copied->data(kSvgMimeType).startsWith("<?xml") || copied->data(kSvgMimeType).contains("<svg"));
  const QImage image = qvariant_cast<QImage>(copied->imageData());
  ASSERT_FALSE(image.isNull());
  // The image on the clipboard is at least 512 pixels on its longer side.
  EXPECT_GE(std::max(image.width(), image.height()), 512);

  // Every picture is drawn without leaving a file in the temporary folder.
  for (int line = 0; line < list->count(); line += 37) list->setCurrentRow(line);
  EXPECT_TRUE(fs::is_empty(temp));
  // A TMPDIR that was unset and one that was set to empty are both restored as unset.
  if (oldTemp.empty()) unsetenv("TMPDIR"); else setenv("TMPDIR", oldTemp.c_str(), 1);
  // Every queued answer must have been used by a message box.
  EXPECT_TRUE(answers.allAnswered());
}

TEST_F(ClipFormTest, LanguageButtonSwitchesTheListAndBack) {
  WriteCatalogue(root_ / "program", 5);
  TForm1 form({root_ / "program", root_ / "user", true});
  ASSERT_TRUE(form.Start());
  QListWidget* list = List(form);
  auto* button = Find<QPushButton>(&form, "LangButton");
  EXPECT_EQ(button->text(), "English Names :");
  EXPECT_EQ(button->toolTip(), "Switch names between Tamil and English");
  list->setCurrentRow(3);
  const QString english = list->item(3)->text();

  button->click();
  EXPECT_EQ(button->text().toStdString(), ui::Caption(kTamilCaption));
  EXPECT_TRUE(button->text().startsWith(QString::fromUtf8("தமிழ்")));
  ASSERT_EQ(list->count(), 5);
  Result<Catalogue> catalogue = Catalogue::Open(root_ / "program" / kCatalogueTable);
  EXPECT_EQ(list->item(3)->text(), ui::EightBitToQString(catalogue->Name(3, true)));
  // Switching the language keeps the current row, so the shown picture stays chosen.
  EXPECT_EQ(list->currentRow(), 3);  // the shown picture stays chosen

  button->click();
  EXPECT_EQ(button->text(), "English Names :");
  EXPECT_EQ(list->count(), 5);
  EXPECT_EQ(list->item(3)->text(), english);
  // The language switch raises no message box.
  EXPECT_TRUE(answers.asked.empty());
}

TEST_F(ClipFormTest, FromANetworkFolderTheCatalogueIsCopiedOnceAfterAsking) {
  WriteCatalogue(root_ / "program", 3);
  // The third member is false, so the program folder is treated as a network folder and the
  // catalogue comes from the user's copy.
  const CatalogueFolders network{root_ / "program", root_ / "user", false};
  {
    // Cancel ends the program and copies nothing.
    TForm1 form(network);
    // On Cancel, Start returns false after asking once, and no copy is made.
    answers.Answer(MessageAnswer::kCancel);
    EXPECT_FALSE(form.Start());
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].title, "Quorel Clip Art");
    EXPECT_EQ(answers.asked[0].text, kCopyQuestion);
    EXPECT_EQ(answers.asked[0].buttons, ui::MessageButtons::kOkCancel);
    EXPECT_FALSE(fs::exists(root_ / "user" / kCatalogueTable));
  }
  {
    TForm1 form(network);
    answers.Answer(MessageAnswer::kOk);
    ASSERT_TRUE(form.Start());
    // The count of asked boxes carries over between forms, so 2 means this form asked once more.
    EXPECT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(form.browser().catalogPath(), root_ / "user" / kCatalogueTable);
    EXPECT_EQ(List(form)->count(), 3);
  }
  {
    // The second start finds the copy and asks nothing (an unexpected box fails the test).
    TForm1 form(network);
    ASSERT_TRUE(form.Start());
    // Still 2: the copy made by the second form is found, so no question is asked.
    EXPECT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(List(form)->count(), 3);
    List(form)->setCurrentRow(2);
    EXPECT_TRUE(form.image()->hasPicture());
  }
}

TEST_F(ClipFormTest, ACatalogueThatCannotBeOpenedIsReportedAndTheListKept) {
  WriteCatalogue(root_ / "program", 2);
  TForm1 form({root_ / "program", root_ / "user", true});
  ASSERT_TRUE(form.Start());
  ASSERT_EQ(List(form)->count(), 2);
  // The memo is removed after Start, so the list already shown stays while every later read of the
  // catalogue fails.
  fs::remove(root_ / "program" / kCatalogueMemo);

  // Both the language button and choosing a row must report "Error Opening List", titled with the
  // table's path, keep both rows and show no picture.
  for (const char* control : {"LangButton", "ListBox1"}) {
    SCOPED_TRACE(control);
    answers.Answer(MessageAnswer::kOk);
    if (std::string(control) == "ListBox1") {
      List(form)->setCurrentRow(1);
    } else {
      Find<QPushButton>(&form, control)->click();
    }
    ASSERT_FALSE(answers.asked.empty());
    EXPECT_EQ(answers.asked.back().text, "Error Opening List");
    EXPECT_EQ(answers.asked.back().title, (root_ / "program" / kCatalogueTable).string());
    EXPECT_EQ(List(form)->count(), 2);
    EXPECT_FALSE(form.image()->hasPicture());
  }
  // The language did not change either.
  EXPECT_EQ(Find<QPushButton>(&form, "LangButton")->text(), "English Names :");
}

TEST_F(ClipFormTest, APictureThatCannotBeDrawnIsToldInTheStatusBar) {
  // Row 0 holds a shipped picture; row 1 holds the broken record.
  WriteCatalogue(root_ / "program", 1, true);
  TForm1 form({root_ / "program", root_ / "user", true});
  ASSERT_TRUE(form.Start());
  List(form)->setCurrentRow(0);
  ASSERT_TRUE(form.image()->hasPicture());
  // Choosing the broken record clears the picture shown before and puts a message in the status
  // bar.
  List(form)->setCurrentRow(1);
  EXPECT_FALSE(form.image()->hasPicture());
  EXPECT_FALSE(Status(form).isEmpty());
  // What was shown before is gone, so Copy has nothing to copy.
  answers.Answer(MessageAnswer::kOk);
  Find<QPushButton>(&form, "CopyButton")->click();
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].text, "No Image to Copy");
}

TEST_F(ClipFormTest, HelpOpensThePageBesideTheCatalogueOrSaysItIsMissing) {
  WriteCatalogue(root_ / "program", 1);
  TForm1 form({root_ / "program", root_ / "user", true});
  ASSERT_TRUE(form.Start());
  // Start sets CLIPART_HOME to the folder the catalogue is read from.
  EXPECT_EQ(qgetenv("CLIPART_HOME").toStdString(), (root_ / "program").string());
  const fs::path help = root_ / "program" / kHelpFile;

  answers.Answer(MessageAnswer::kOk);
  Find<QPushButton>(&form, "HelpButton")->click();
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].text, "The file " + help.string() + " cannot be found");
  // While the page is missing, a message box names its path and nothing is opened.
  EXPECT_TRUE(desktop->opened.empty());

  std::ofstream(help) << "<html></html>";
  Find<QPushButton>(&form, "HelpButton")->click();
  // Once the file exists, the button opens it and shows no message box.
  EXPECT_EQ(desktop->opened, std::vector<std::string>{help.string()});

  answers.Answer(MessageAnswer::kOk);
  Find<QPushButton>(&form, "AboutButton")->click();
  ASSERT_EQ(answers.asked.size(), 2u);
  EXPECT_TRUE(answers.asked[1].text.starts_with("Quorel Clip Art\nVersion ")) << answers.asked[1].text;
}

TEST_F(ClipFormTest, APictureLargerThanTheAreaBothWaysIsScaledByTheHeightRatio) {
  Result<Catalogue> catalogue = Catalogue::Open(Shipped() / kCatalogueTable);
  ASSERT_TRUE(catalogue);
  PictureView view;
  view.resize(200, 170);
  // The contents rect matches the widget size, so the area is exactly 200 x 170.
  ASSERT_EQ(view.contentsRect().size(), QSize(200, 170));
  // A wide picture: the height ratio leaves it wider than the area.
  bool found = false;
  for (size_t i = 0; i < catalogue->Count() && !found; ++i) {
    ASSERT_TRUE(view.SetMetafile(std::string(*catalogue->Picture(i))));
    const QSize own = view.pictureSize();
    // The picture must be taller than 170, and w * 170 > 201 * h, so even after the width is
    // truncated it stays over 200 when scaled to a height of 170. For example, 400 x 200 gives
    // 68000 > 40200 and a drawn width of 340.
    found = own.height() > 170 && own.width() * 170 > 200 * own.height() + own.height();
  }
  ASSERT_TRUE(found);
  const QSize own = view.pictureSize();
  // The height ratio alone sets the scale: the width is truncated from w * 170 / h and the height
  // is exactly 170.
  EXPECT_EQ(view.drawnSize(), QSize(static_cast<int>(own.width() * (170.0 / own.height())), 170));
  EXPECT_GT(view.drawnSize().width(), 200);

  // Smaller than the area: its own size, never enlarged.
  view.resize(own.width() + 50, own.height() + 50);
  EXPECT_EQ(view.drawnSize(), own);
}

TEST(ClipHelpPageTest, IsShippedBesideTheCatalogue) {
  // TAVEL_HOME must point at the installed data, where the help page lies in the clipart folder
  // beside the catalogue.
  const char* home = std::getenv("TAVEL_HOME");
  ASSERT_NE(home, nullptr);
  Result<std::string> page = ReadWholeFile(fs::path(home) / "clipart" / kHelpFile);
  ASSERT_TRUE(page);
  EXPECT_NE(page->find("Copy"), std::string::npos);
}

}  // namespace
}  // namespace tavel::clipart
