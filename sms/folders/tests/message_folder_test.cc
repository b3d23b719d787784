/*
 * Tests the record format, its parser and the folder file. Records are compared with an exact
 * expected line, read back after BuildRecord, and fed malformed lines that the parser must get
 * through. The fixture tests then append, delete and reopen a real folder file in a temporary
 * directory.
 */
#include "sms/folders/message_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tavel/files.h"

namespace tavel::sms {
namespace {

// Builds a tm from a calendar date with a 1-based month; fields not set, such as seconds, stay
// zero.
std::tm At(int day, int month, int year, int hour, int minute) {
  std::tm when{};
  when.tm_mday = day, when.tm_mon = month - 1, when.tm_year = year - 1900;
  when.tm_hour = hour, when.tm_min = minute;
  return when;
}

TEST(MessageRecord, BuildsTheDocumentedLine) {
  // Aggregate initialisation leaves picture, text and signature at their default true, hence F111.
  OutgoingRecord message{"1.0", {"line one", "line two", "", ""}, "line", {"0123456789"}};
  EXPECT_EQ(BuildRecord(message, At(5, 3, 2004, 14, 7)),
            "{V1.0}{D05-03-04 14:07}{T{line one}{line two}{}{}}{{Eline}}{R1{0123456789}}{F111}\n");
}

TEST(MessageRecord, RoundTripsLinesRecipientsAndFlags) {
  const std::string tamil = "\x81\xF1\xBF\xBD";  // Tavel bytes are stored as typed
  // The English text mixes CR LF and LF line ends; both split into separate {E} fields and come
  // back joined with CR LF.
  OutgoingRecord message{"2.3", {tamil, "", "x", ""}, "one\r\ntwo\nthree",
                         {"0123456789, Home", "0123 456"}};
  message.text = false;
  std::string line = BuildRecord(message, At(31, 12, 2026, 23, 59));
  EXPECT_NE(line.find("{{Eone}{Etwo}{Ethree}}"), std::string::npos);
  // Drops the trailing LF before parsing.
  line.pop_back();
  const MESGREC back = ParseRecord(line);
  EXPECT_EQ(back.version, "2.3");
  EXPECT_EQ(back.date, "31-12-26 23:59");
  EXPECT_EQ(back.tamil, (std::array<std::string, 4>{tamil, "", "x", ""}));
  EXPECT_EQ(back.text, "one\r\ntwo\r\nthree");
  EXPECT_EQ(back.recipients, (std::vector<std::string>{"0123456789, Home", "0123 456"}));
  EXPECT_EQ(back.flags, "101");
}

TEST(MessageRecord, DraftWithoutRecipientsOrText) {
  OutgoingRecord message{"1.0", {"", "", "", ""}, "", {}};
  message.signature = false;
  const std::string line = BuildRecord(message, At(1, 2, 2003, 4, 5));
  // An empty English text leaves its brace pair empty, and no recipients give R0.
  EXPECT_NE(line.find("{}{R0}{F110}"), std::string::npos);
  const MESGREC back = ParseRecord(line);
  EXPECT_TRUE(back.recipients.empty());
  EXPECT_EQ(back.flags, "110");
  EXPECT_TRUE(back.text.empty());
  // With no recipient the column is 25 spaces, and the two empty Tamil lines leave only the
  // joining space before the dots.
  EXPECT_EQ(ListLine(back), "01-02-03 04:05 | " + std::string(25, ' ') + "...  |  ...");
}

TEST(MessageRecord, ListLineCutsAndPadsTheRecipient) {
  MESGREC record;
  record.date = "d";
  record.tamil = {"a", "b", "c", "d"};
  record.recipients = {"12345678901234567890123456789, Someone"};
  EXPECT_EQ(ListLine(record), "d | 1234567890123456789012345...  | a b...");
  record.recipients = {"123"};
  EXPECT_EQ(ListLine(record), "d | 123" + std::string(22, ' ') + "...  | a b...");
}

TEST(MessageRecord, MalformedLinesNeverReadPastTheEnd) {
  const struct {
    const char* line;
    size_t recipients;
    const char* tamil0;
  } cases[] = {
      {"", 0, ""},
      {"no braces at all", 0, ""},
      {"{T{abc", 0, "abc"},
      {"{R5{a}{b}", 2, ""},
      {"{R99999999999999999999999{x", 1, ""},
      {"{R", 0, ""},
      {"{V", 0, ""},
      {"{T", 0, ""},
  };
  // Each case gives the recipient count and first Tamil line a cut or garbled line yields.
  // "{R5{a}{b}" stops at two because the line ends, and the huge count stops growing at 99, so one
  // entry is read.
  for (const auto& c : cases) {
    const MESGREC record = ParseRecord(c.line);
    EXPECT_EQ(record.recipients.size(), c.recipients) << c.line;
    EXPECT_EQ(record.tamil[0], c.tamil0) << c.line;
  }
}

TEST(MessageRecord, RecipientNumberIsTheEntryUpToItsComma) {
  EXPECT_EQ(RecipientNumber("0123456789, Home"), "0123456789");
  EXPECT_EQ(RecipientNumber("0123 456"), "0123 456");
}

class FolderFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs in separate processes from sharing a directory; TearDown removes
    // it with everything in it.
    dir_ = std::filesystem::temp_directory_path() / ("sms_folder_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(FolderFile, AppendDeleteAndReopen) {
  const auto path = dir_ / "Drafts.sms";
  // Loading before anything was appended fails with the folder error text.
  EXPECT_EQ(MessageFolder::Load(path).error().message,
            "The folder " + path.string() + " does not exist or has not been created");
  OutgoingRecord first{"1.0", {"a", "", "", ""}, "", {}};
  OutgoingRecord second{"1.0", {"b", "", "", ""}, "", {}};
  ASSERT_TRUE(AppendRecord(path, BuildRecord(first, At(1, 1, 2001, 1, 1))));
  ASSERT_TRUE(AppendRecord(path, BuildRecord(second, At(2, 1, 2001, 1, 1))));

  auto folder = MessageFolder::Load(path);
  ASSERT_TRUE(folder);
  ASSERT_EQ(folder->ListLines().size(), 2u);
  // Deleting index 0 moves the second record to the front.
  ASSERT_TRUE(folder->Delete(0));
  EXPECT_EQ(ParseRecord(folder->lines()[0]).tamil[0], "b");
  ASSERT_TRUE(folder->Delete(0));
  // With the folder empty, index 0 is out of range and Delete fails.
  EXPECT_FALSE(folder->Delete(0));

  // The last message deleted leaves an empty file that still opens.
  EXPECT_EQ(*ReadWholeFile(path), "");
  auto reopened = MessageFolder::Load(path);
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(reopened->ListLines().empty());
}

TEST_F(FolderFile, AppendToAnUnwritablePlaceFails) {
  // The parent directory does not exist, so the open fails and AppendRecord reports the path.
  const auto path = dir_ / "missing" / "Outbox.sms";
  EXPECT_EQ(AppendRecord(path, "x\n").error().message, "Cannot open file " + path.string());
}

}  // namespace
}  // namespace tavel::sms
