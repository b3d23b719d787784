// The message folders and the phone book through their windows, offscreen.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include <fstream>
#include <map>

#include "sms/ui/phone_job.h"
#include "sms/ui/sms_form.h"
#include "sms/ui/sms_message_list.h"
#include "sms/ui/sms_phonebook.h"
#include "tavel/files.h"
#include "ui/core/tamil_text.h"
#include "ui/testing/window_test.h"
#include "ui/text8.h"

namespace tavel::sms {
namespace {

using ui::MessageAnswer;
using ui::testing::Find;

// Turns UTF-8 Tamil into console-encoding bytes. The test assumes the conversion succeeds.
std::string Tavel(const char* utf8) { return *ui::Utf8ToTamil(utf8, kConsoleEncoding); }

class SmsFoldersTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Removes the folders and phone book files from the user home, so each test starts with none
    // of them. Files that are not there are skipped.
    for (const char* f : {"Drafts.sms", "Outbox.sms", kPhoneNumbersFile, kComputerNumbersFile, kSignatureFile}) {
      std::filesystem::remove(program().userHome() / f);
    }
  }
  // Left unbound, so the windows run without an engine.
  ui::EngineLink engine;
};

TEST_F(SmsFoldersTest, DraftSavedFromTheWindowListsOpensAndDeletes) {
  TQuorelSMS form(program(), engine);
  // Saves a draft with two Tamil lines and three lines of text, with Include Text unchecked.
  const std::string line1 = Tavel("வணக்கம்"), line2 = Tavel("நண்பா");
  ui::SetEncodedText(form.tamilLine(0), line1, kConsoleEncoding);
  ui::SetEncodedText(form.tamilLine(1), line2, kConsoleEncoding);
  Find<QPlainTextEdit>(&form, "memEnglish")->setPlainText("one\ntwo\nthree");
  Find<QCheckBox>(&form, "cbIncludeText")->setChecked(false);
  form.sbSaveClick();
  EXPECT_EQ(form.statusText().toStdString(), "Message saved into " + form.draftsPath().string());

  TForm_MessageList list;
  ASSERT_TRUE(list.Open(form.draftsPath()));
  auto* lines = Find<QListWidget>(&list, "lbMessageList");
  ASSERT_EQ(lines->count(), 1);
  const std::string shown = *ui::QStringToEightBit(lines->item(0)->text());
  // Checks only the fragment of the row text where a padded empty column is followed by the two
  // Tamil lines joined by a space.
  EXPECT_NE(shown.find("| " + std::string(25, ' ') + "...  | " + line1 + " " + line2 + "..."), std::string::npos)
      << shown;
  lines->setCurrentRow(0);
  EXPECT_EQ(ui::EncodedText(Find<QTextEdit>(&list, "memTamilMessage"), kConsoleEncoding),
            line1 + "\n" + line2 + "\n\n");
  EXPECT_EQ(Find<QPlainTextEdit>(&list, "memTextMessage")->toPlainText(), "one\ntwo\nthree");
  EXPECT_EQ(Find<QListWidget>(&list, "lbSentTo")->count(), 0);

  // Double click: the record goes back into a main window, boxes as they were saved.
  emit lines->itemDoubleClicked(lines->item(0));
  EXPECT_EQ(list.result(), QDialog::Accepted);
  ASSERT_TRUE(list.chosen());
  TQuorelSMS other(program(), engine);
  // Adds a recipient first, so the check below shows that LoadRecord replaces the recipient list
  // instead of adding to it.
  other.AddRecipient("0999");
  other.LoadRecord(*list.chosen());
  EXPECT_EQ(ui::EncodedText(other.tamilLine(1), kConsoleEncoding), line2);
  EXPECT_EQ(Find<QPlainTextEdit>(&other, "memEnglish")->toPlainText(), "one\ntwo\nthree");
  EXPECT_EQ(Find<QListWidget>(&other, "lbRecipients")->count(), 0) << "the list is replaced";
  EXPECT_FALSE(Find<QCheckBox>(&other, "cbIncludeText")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>(&other, "cbIncludeSignature")->isChecked());
  // Compares row 10 of both displays to show that the loaded record was drawn again.
  EXPECT_EQ(other.logic().display().Row(10), form.logic().display().Row(10)) << "re-rendered";

  // Deleting the only message leaves an empty folder that still opens.
  list.sbDeleteClick();
  EXPECT_EQ(list.statusText(), "1 Message Deleted");
  EXPECT_EQ(lines->count(), 0);
  // The folder file stays on disk with no content, and opening it still succeeds.
  EXPECT_EQ(*ReadWholeFile(form.draftsPath()), "");
  TForm_MessageList again;
  EXPECT_TRUE(again.Open(form.draftsPath()));
}

TEST_F(SmsFoldersTest, NothingToSaveAndAMissingFolderAreReported) {
  TQuorelSMS form(program(), engine);
  form.sbSaveClick();
  EXPECT_EQ(form.statusText(), "Nothing to save!");
  EXPECT_FALSE(std::filesystem::exists(form.draftsPath()));

  // Queues the reply for the one message box the missing folder raises.
  answers.Answer(MessageAnswer::kOk);
  TForm_MessageList list;
  EXPECT_FALSE(list.Open(form.outboxPath()));
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].text,
            "The folder " + form.outboxPath().string() + " does not exist or has not been created");
}

TEST_F(SmsFoldersTest, AddPhoneNumberKeepsThePlusAndTheDigits) {
  const struct {
    const char* typed;
    const char* kept;
  } cases[] = {{" +91 44-2345 678 ", "+91442345678"}, {"home", ""}, {"0123", "0123"}};
  for (const auto& c : cases) {
    TFormAddPhoneNumber editor;
    editor.SetEntry("Amma", c.typed);
    editor.btnOkClick();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(editor.number(), c.kept) << c.typed;
  }
}

// A phone whose memories hold these locations (an empty name is a free location).
class FakePhone final : public PhoneLink {
 public:
  // Keyed by memory and location. Any pair not in the map reads back as an error.
  std::map<std::pair<PhoneMemory, int>, PhoneBookLocation> locations;
  bool opens = true;
  // Setting opens to false makes Open fail.
  Status Open(std::string_view, int) override { return opens ? Ok() : Status(Error{"no phone"}); }
  void Close() override {}
  void StartPictureMessage() override {}
  void SetPictureFile(std::string_view) override {}
  void AddText(std::string_view) override {}
  Status SendPictureMessage(std::string_view) override { return Ok(); }
  Status SendTextMessage(std::string_view, std::string_view) override { return Ok(); }
  Result<PhoneBookLocation> ReadPhoneBookLocation(int location, PhoneMemory memory) override {
    auto found = locations.find({memory, location});
    if (found == locations.end()) return Error{"no such location"};
    return found->second;
  }
};

TEST_F(SmsFoldersTest, PhoneBookReadsThePhoneChoosesRecipientsAndSaves) {
  // Files are written with CRLF line ends. The signature box shows the text without the trailing
  // line end.
  std::ofstream(program().userHome() / kComputerNumbersFile) << "Kumar, 0441\r\nAmma, 0442\r\n";
  std::ofstream(program().userHome() / kSignatureFile) << "Vanakkam\r\n";
  FakePhone phone;
  phone.locations[{PhoneMemory::kSimCard, 1}] = {"Office", "0449"};
  phone.locations[{PhoneMemory::kSimCard, 2}] = {"", ""};
  phone.locations[{PhoneMemory::kPhone, 1}] = {"Bala", "0448"};
  // The factory copies the phone on each call, so the worker reads its own FakePhone.
  TForm_Phonebook book(program().userHome(), {"COM3F", 0}, [phone] { return std::make_unique<FakePhone>(phone); });
  auto* computer = Find<QListWidget>(&book, "lbNumbersInComputer");
  auto* inPhone = Find<QListWidget>(&book, "lbNumbersInPhone");
  ASSERT_EQ(computer->count(), 2);
  EXPECT_EQ(computer->item(0)->text(), "Amma, 0442") << "kept sorted";
  EXPECT_EQ(Find<QPlainTextEdit>(&book, "memSignature")->toPlainText(), "Vanakkam");

  answers.Answer(MessageAnswer::kYes);  // clear the numbers in the phone first
  Find<QToolButton>(&book, "sbUpdateListFromPhone")->click();
  ASSERT_NE(book.runningJob(), nullptr);
  // After the worker is done, processing events delivers its finished signal to the window.
  book.runningJob()->Wait();
  QCoreApplication::processEvents();
  ASSERT_EQ(inPhone->count(), 2);
  EXPECT_EQ(inPhone->item(0)->text(), "Bala, 0448");
  // The status line comes from the job's status signal.
  EXPECT_EQ(book.statusText(), "2 numbers in phone. 1 slots available.");

  // Removing asks first; No removes nothing.
  computer->item(1)->setSelected(true);
  EXPECT_TRUE(Find<QToolButton>(&book, "sbRemoveEntry")->isEnabled());
  answers.Answer(MessageAnswer::kNo);
  book.sbRemoveEntryClick();
  EXPECT_EQ(answers.asked.back().text, "Click \"Yes\" to delete the following 1 entry:\n\nKumar, 0441\n");
  EXPECT_EQ(book.statusText(), "0 entries removed!");
  EXPECT_EQ(computer->count(), 2);

  // Selects Amma on the computer and Office in the phone. The phone list is sorted, so Office is
  // row 1 after Bala.
  computer->item(0)->setSelected(true);
  inPhone->item(1)->setSelected(true);
  Find<QPushButton>(&book, "btnOk")->click();
  EXPECT_EQ(book.result(), QDialog::Accepted);
  // Recipients come back as number then name, computer ones first.
  EXPECT_EQ(book.collected(), (std::vector<std::string>{"0442, Amma", "0449, Office"}));
  EXPECT_EQ(*ReadWholeFile(program().userHome() / kPhoneNumbersFile), "Bala, 0448\r\nOffice, 0449\r\n");
  // Every queued reply has been used, so no question was left unasked.
  EXPECT_TRUE(answers.allAnswered());
}

TEST_F(SmsFoldersTest, ClosingAnEditedPhoneBookAsksAndCancelKeepsItOpen) {
  // No connection and no link factory are given, because this test never reads the phone.
  TForm_Phonebook book(program().userHome(), {}, {});
  book.show();
  Find<QPlainTextEdit>(&book, "memSignature")->setPlainText("Regards");
  answers.Answer(MessageAnswer::kCancel);
  // Cancel keeps the window open.
  book.close();
  EXPECT_TRUE(book.isVisible());
  EXPECT_EQ(answers.asked.back().text, "Save changes before closing ?");
  answers.Answer(MessageAnswer::kYes);
  // Yes saves the signature and then closes.
  book.close();
  EXPECT_FALSE(book.isVisible());
  EXPECT_EQ(*ReadWholeFile(program().userHome() / kSignatureFile), "Regards\r\n");
}

}  // namespace
}  // namespace tavel::sms
