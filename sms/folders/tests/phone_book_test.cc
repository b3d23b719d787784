/*
 * Tests the phone book text helpers with tables of typed input and expected output, then edits,
 * collects, saves and reloads a phone book in a temporary folder for each process.
 */
#include "sms/folders/phone_book.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tavel/files.h"

namespace tavel::sms {
namespace {

TEST(PhoneBookText, CleanPhoneNumber) {
  // Covers a leading plus that is kept, separators and letters that are dropped, a later plus that
  // is dropped, and empty input.
  const struct { const char* typed; const char* kept; } cases[] = {
      {" +91 44-2345 6789 ", "+914423456789"},
      {"0123 456", "0123456"},
      {"letters only", ""},
      {"12+34", "1234"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanPhoneNumber(c.typed), c.kept) << c.typed;
}

TEST(PhoneBookText, SplitEntryForEditing) {
  const struct { const char* entry; const char* name; const char* number; } cases[] = {
      {"Home, 0123456789", "Home", "0123456789"},
      {"Smith, John, 0123", "Smith, John", "0123"},
      {"0123456789", "", "123456789"},
      {"Name,", "Name", ""},
      {"", "", ""},
  };
  // The cases cover a comma inside the name, an entry without a comma losing its first character,
  // nothing after the comma, and an empty entry.
  for (const auto& c : cases) {
    const auto split = SplitEntry(c.entry);
    EXPECT_EQ(split.name, c.name) << c.entry;
    EXPECT_EQ(split.number, c.number) << c.entry;
  }
}

TEST(PhoneBookText, DeleteConfirmation) {
  EXPECT_EQ(DeleteConfirmationText({"A, 1"}),
            "Click \"Yes\" to delete the following 1 entry:\n\nA, 1\n");
  EXPECT_EQ(DeleteConfirmationText({"A, 1", "B, 2"}),
            "Click \"Yes\" to delete the following 2 entries:\n\nA, 1\nB, 2\n");
}

class PhoneBookFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("sms_book_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(PhoneBookFiles, EditCollectSaveAndLoad) {
  PhoneBook book = PhoneBook::Load(dir_);  // no files yet
  EXPECT_TRUE(book.inComputer().items().empty());
  // Added out of order, the entries come back sorted ignoring case.
  book.AddComputerEntry("zed", "3");
  book.AddComputerEntry("Amma", "1");
  book.AddComputerEntry("bala", "2");
  book.inPhone().Add("Office, 044");
  EXPECT_EQ(book.inComputer().items(), (std::vector<std::string>{"Amma, 1", "bala, 2", "zed, 3"}));
  // Amma, 1 is replaced by Zoe, 9, which sorts after zed and goes last, leaving bala, zed, Zoe.
  book.ReplaceEntry(book.inComputer(), 0, "Zoe", "9");
  EXPECT_EQ(book.inComputer().items().back(), "Zoe, 9");
  // Selection {2, 0} is sorted, so bala comes before Zoe, and the phone list follows the computer
  // list.
  EXPECT_EQ(book.CollectRecipients({2, 0}, {0}),
            (std::vector<std::string>{"2, bala", "9, Zoe", "044, Office"}));
  // The duplicate 1 counts once and 7 is out of range, so only zed is removed.
  EXPECT_EQ(book.RemoveComputerEntries({1, 1, 7}), 1u);
  book.SetSignature("Regards\r\nKumar");
  ASSERT_TRUE(book.NeedsSaving());
  ASSERT_TRUE(book.Save(dir_));
  EXPECT_FALSE(book.NeedsSaving());
  EXPECT_EQ(*ReadWholeFile(dir_ / kComputerNumbersFile), "bala, 2\r\nZoe, 9\r\n");

  PhoneBook again = PhoneBook::Load(dir_);
  EXPECT_EQ(again.inComputer().items(), book.inComputer().items());
  EXPECT_EQ(again.inPhone().items(), book.inPhone().items());
  // Save added a CR LF after the signature and Load removed it again.
  EXPECT_EQ(again.signature(), "Regards\r\nKumar");
}

}  // namespace
}  // namespace tavel::sms
