/*
 * Checks the contact lists. The tests cover loading the station list for the recipient box,
 * lookups across the user and station lists, and the "address, Tamil (English)" line format. They
 * also cover the editor that keeps a three-line header on the user file, switching between the two
 * lists, and the first-start copy of the station list. Sender particulars are tested against an
 * in-memory MapStore that counts saves. File-based tests write fixtures into a TempDir and read
 * the results back from disk.
 */
#include "webmailer/core/contacts.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/testing/testing.h"
#include "tavel/text.h"
#include "webmailer/core/particulars.h"

namespace tavel::webmailer {
namespace {

using testing::TempDir;

// Station list with a comment, a contact whose name holds "End" and one after it.
constexpr std::string_view kStation =
    "# NuvoFM contacts\r\n"
    "studio@nuvofm.com, \xC1\xA2 (Studio)\r\n"
    "news@nuvofm.com, \xBE\xA1 (News Desk)\r\n"
    "\r\n"
    "endy@nuvofm.com, \xB8\xA2 (Endy Raj)\r\n"
    "late@nuvofm.com, \xC4\xA2 (Late Show)\r\n";

// User list with the three-line header the editor expects. Its second contact reuses the station's
// Studio display text with another address, to show which list wins a lookup.
constexpr std::string_view kUser =
    "# --- NuvoMailer USER AddressBook\r\n"
    "# --- Created: 01/02/2026\r\n"
    "# --- Updated: 01/02/2026\r\n"
    "ravi@example.org, \xC3\xC5\xA2 (Ravi)\r\n"
    "studio2@example.org, \xC1\xA2 (Studio)\r\n";

TEST(ContactListTest, RecipientListStopsAtEndSkipsCommentsAndKeepsTheLeadingBlank) {
  TempDir dir;
  // Only Studio and News Desk come back. Each keeps the leading space that follows the comma, the
  // '#' line is skipped, and nothing from the blank line on is listed. An existing file loads as
  // not editable.
  auto list = LoadContactList(dir.Write("station.txt", kStation));
  ASSERT_TRUE(list.ok());
  EXPECT_FALSE(list->editable);
  EXPECT_EQ(list->items, (std::vector<std::string>{" \xC1\xA2 (Studio)", " \xBE\xA1 (News Desk)"}));

  // A missing file is not an error. It yields an editable list holding a single prompt entry.
  auto missing = LoadContactList(dir.path() / "absent.txt");
  ASSERT_TRUE(missing.ok());
  EXPECT_TRUE(missing->editable);
  EXPECT_EQ(missing->items, (std::vector<std::string>{"Enter Email Address"}));
}

TEST(ContactListTest, LookupsSearchUserListFirstAndIgnoreComments) {
  TempDir dir;
  // Load takes the user list first and the station list second, and lookups search them in that
  // order.
  auto book = ContactBook::Load(dir.Write("user.txt", kUser), dir.Write("station.txt", kStation));
  ASSERT_TRUE(book.ok());
  struct Case {
    std::string_view text;
    std::string_view email;
  };
  for (const Case& c : std::initializer_list<Case>{
           {" \xC1\xA2 (Studio)", "studio2@example.org"},  // in both lists: the user's wins
           {" \xBE\xA1 (News Desk)", "news@nuvofm.com"},
           {"typed@else.net", "typed@else.net"},         // an address stays as typed
           {"Nobody", ""},
           {"", ""},                                      // not the header's first comment
           {"NuvoMailer", ""}}) {
    // A known display text gives its address, and text that is itself an address comes back as
    // typed. Anything else gives an empty string, including empty text and words that appear only
    // in the header comments.
    EXPECT_EQ(book->LookupEmail(c.text), c.email) << c.text;
  }
  EXPECT_EQ(book->LookupDisplayName("news@nuvofm.com"), " \xBE\xA1 (News Desk)");
  EXPECT_EQ(book->LookupDisplayName("nobody@x.org"), "");
  EXPECT_EQ(book->LookupDisplayName("Ravi"), "");  // not an address

  EXPECT_TRUE(IsStationAddress("late@nuvofm.com", book->station).isStation);  // past "End" too
  EXPECT_FALSE(IsStationAddress("ravi@example.org", book->station).isStation);
  // Input that is not an address is not a station address, and the check's message quotes the
  // input.
  const StationCheck bad = IsStationAddress("ravi", book->station);
  EXPECT_FALSE(bad.isStation);
  EXPECT_EQ(bad.message, "ravi is not a valid email address");
}

TEST(ContactLineTest, SplitReadsBackWhatBuildWrites) {
  struct Case {
    std::string_view address, tamil, english;
  };
  for (const Case& c : std::initializer_list<Case>{{"a@b.c", "\xC1\xA2", "Mini"},
                                                   {" spaced@b.c ", " \xC3 ", " Two Words "},
                                                   {"x@y.z", "", ""}}) {
    const std::string line = BuildContactLine(c.address, c.tamil, c.english);
    const ContactFields back = SplitContactLine(line);
    EXPECT_EQ(back, (ContactFields{std::string(Trim(c.address)), std::string(Trim(c.tamil)),
                                   std::string(Trim(c.english))}))
        << line;
  }
  // The output has one space after the comma and one before the opening bracket, with no other
  // padding.
  EXPECT_EQ(BuildContactLine(" a@b.c", "T ", " E"), "a@b.c, T (E)");
  // Lines the dialogs never write still split without running off the end.
  EXPECT_EQ(SplitContactLine("only@address"), (ContactFields{"only@address", "", ""}));
  // With an empty field between two commas, the text after the second comma lands in the Tamil
  // slot and English stays empty.
  EXPECT_EQ(SplitContactLine("a@b,, Name"), (ContactFields{"a@b", "Name", ""}));
}

TEST(ContactLineTest, RecipientNamesComeFromTheDisplayTextOnly) {
  // The Tamil name is the trimmed text before the bracket and the English name is the text inside
  // it. Text containing '@' gives empty names, and text with no brackets is all Tamil.
  EXPECT_EQ(SplitRecipientNames(" \xC1\xA2 (Studio One)"), (RecipientNames{"\xC1\xA2", "Studio One"}));
  EXPECT_EQ(SplitRecipientNames("typed@addr.com"), (RecipientNames{}));
  EXPECT_EQ(SplitRecipientNames("No brackets"), (RecipientNames{"No brackets", ""}));
}

TEST(ContactListEditorTest, OpenRefreshesTheHeaderAndOnlySaveWritesEdits) {
  TempDir dir;
  const auto path = dir.Write("user.txt", kUser);
  // Open rewrites the Updated line with the given date and writes it to disk straight away,
  // leaving Created unchanged. With no edits yet, Cancel simply closes.
  auto editor = ContactListEditor::Open(path, "12/12/2026");
  ASSERT_TRUE(editor.ok());
  // The refresh is written at once.
  EXPECT_EQ(dir.Read("user.txt"),
            "# --- NuvoMailer USER AddressBook\r\n# --- Created: 01/02/2026\r\n"
            "# --- Updated: 12/12/2026\r\nravi@example.org, \xC3\xC5\xA2 (Ravi)\r\n"
            "studio2@example.org, \xC1\xA2 (Studio)\r\n");
  EXPECT_EQ(editor->Cancel(), ContactListEditor::CancelDecision::Close);

  // Indices 0 to 2 are the header lines. They cannot be edited, read as fields, deleted or
  // replaced, and these refused calls leave changed() false.
  EXPECT_FALSE(editor->CanEdit(0));
  EXPECT_FALSE(editor->FieldsAt(2).has_value());
  EXPECT_FALSE(editor->Delete(1).has_value());
  EXPECT_FALSE(editor->Replace(0, "x@y, z (w)"));
  EXPECT_FALSE(editor->changed());

  EXPECT_EQ(editor->FieldsAt(3), (ContactFields{"ravi@example.org", "\xC3\xC5\xA2", "Ravi"}));
  EXPECT_TRUE(editor->Replace(3, BuildContactLine("ravi@new.org", "\xC3\xC5\xA2", "Ravi K")));
  editor->Add("");  // entry dialog cancelled
  editor->Add(BuildContactLine("new@x.org", "\xC1", "New"));
  // Add ignored the empty line, so the new contact sits at index 5. Deleting it, the last line,
  // returns 4 as the line to select next.
  EXPECT_EQ(editor->Delete(5), 4u);  // last line removed: selection moves up
  // After edits Cancel asks before closing, and the file on disk still holds the old address
  // because only Save writes.
  EXPECT_EQ(editor->Cancel(), ContactListEditor::CancelDecision::AskFirst);
  EXPECT_NE(dir.Read("user.txt").find("ravi@example.org"), std::string::npos);

  // Save writes the replaced line. The contact that was added and then deleted leaves no trace.
  ASSERT_TRUE(editor->Save().ok());
  EXPECT_EQ(dir.Read("user.txt"),
            "# --- NuvoMailer USER AddressBook\r\n# --- Created: 01/02/2026\r\n"
            "# --- Updated: 12/12/2026\r\nravi@new.org, \xC3\xC5\xA2 (Ravi K)\r\n"
            "studio2@example.org, \xC1\xA2 (Studio)\r\n");
}

TEST(ContactListEditorTest, NewAndShortFilesGetAFullHeader) {
  TempDir dir;
  // Opening a path that does not exist creates the file holding only the header, with both dates
  // set to the given date.
  auto fresh = ContactListEditor::Open(dir.path() / "new.txt", "1/1/27");
  ASSERT_TRUE(fresh.ok());
  EXPECT_EQ(dir.Read("new.txt"),
            "# --- NuvoMailer USER AddressBook\r\n# --- Created: 1/1/27\r\n# --- Updated: 1/1/27\r\n");
  // A file without the header gets the three header lines put in front, which moves its one
  // contact to index 3.
  auto shortFile = ContactListEditor::Open(dir.Write("short.txt", "a@b, c (d)\r\n"), "1/1/27");
  ASSERT_TRUE(shortFile.ok());
  ASSERT_EQ(shortFile->lines().size(), 4u);
  EXPECT_EQ(shortFile->lines()[3], "a@b, c (d)");  // nothing lost
  // Deleting the only contact returns 2, the last header line, as the line to select.
  EXPECT_EQ(shortFile->Delete(3), 2u);
}

TEST(RecipientSourceTest, SwitchingListsAndTheFirstStartCopy) {
  TempDir home, program;
  // The source starts on the station list in the home folder. Each Switch toggles to the other
  // list and returns a status message, and SwitchHint names the list a switch would open. Contacts
  // are editable only while the user's list is loaded.
  RecipientSource source(home.path());
  EXPECT_EQ(source.LoadedList(), home.path() / "NuvoMailerAddressBook.txt");
  EXPECT_EQ(source.SwitchHint(), "Open my contact list");
  EXPECT_TRUE(source.CanFetchStationList());
  EXPECT_FALSE(source.CanEditContacts());
  EXPECT_EQ(source.Switch(), "My contact list loaded");
  EXPECT_EQ(source.LoadedList(), home.path() / "NuvoUserAddressBook.txt");
  EXPECT_EQ(source.SwitchHint(), "Open Nuvo's contact list");
  EXPECT_TRUE(source.CanEditContacts());
  EXPECT_EQ(source.Switch(), "Nuvo's contact list loaded");

  // With no list in the program folder, EnsureStationList succeeds and creates nothing.
  ASSERT_TRUE(EnsureStationList(home.path(), program.path()).ok());  // nothing to copy
  EXPECT_FALSE(std::filesystem::exists(home.path() / "NuvoMailerAddressBook.txt"));
  program.Write("NuvoMailerAddressBook.txt", kStation);
  // With a list installed and none in the home folder, the list is copied byte for byte.
  ASSERT_TRUE(EnsureStationList(home.path(), program.path()).ok());
  EXPECT_EQ(home.Read("NuvoMailerAddressBook.txt"), kStation);
  // A list refreshed from the server is not replaced by the installed one.
  home.Write("NuvoMailerAddressBook.txt", "new@nuvofm.com, x (New)\r\n");
  ASSERT_TRUE(EnsureStationList(home.path(), program.path()).ok());
  EXPECT_EQ(home.Read("NuvoMailerAddressBook.txt"), "new@nuvofm.com, x (New)\r\n");
}

// Particulars store backed by a map. Get returns an empty string for unknown names, and saves
// counts Save calls so tests can tell whether anything was committed.
class MapStore : public ParticularsStore {
 public:
  std::map<std::string, std::string, std::less<>> values;
  int saves = 0;
  std::string Get(std::string_view name) const override {
    auto it = values.find(name);
    return it == values.end() ? std::string() : it->second;
  }
  void Set(std::string_view name, std::string_view value) override { values[std::string(name)] = value; }
  Status Save() override {
    ++saves;
    return Ok();
  }
};

TEST(ParticularsTest, ChecksRunInOrderAndNothingIsStoredUntilAllPass) {
  const Particulars good{"Ravi", "ravi@example.org", "", "Canada", "Toronto"};
  struct Case {
    Particulars p;
    std::string_view message;
  };
  auto with = [&](auto change) {
    Particulars p = good;
    change(p);
    return p;
  };
  // Each case breaks a valid record. Where two fields are cleared, the earlier check's message
  // must win, which fixes the check order as name, email, country, then city. An email without '@'
  // fails the email check.
  for (const Case& c : std::initializer_list<Case>{
           {with([](Particulars& p) { p.fullName = "", p.emailAddress = ""; }), "You must enter your name!"},
           {with([](Particulars& p) { p.emailAddress = "ravi.example.org"; }), "You must enter your email address!"},
           {with([](Particulars& p) { p.country = "", p.city = ""; }), "You must select your country!"},
           {with([](Particulars& p) { p.city = ""; }), "You must enter the name of your city!"}}) {
    MapStore store;
    EXPECT_EQ(CheckParticulars(c.p), c.message);
    // StoreParticulars runs the same check first. On failure it returns that message without
    // calling Set or Save.
    auto stored = StoreParticulars(c.p, store);
    ASSERT_FALSE(stored.ok());
    EXPECT_EQ(stored.error().message, c.message);
    EXPECT_TRUE(store.values.empty());
    EXPECT_EQ(store.saves, 0);
  }
}

TEST(ParticularsTest, StoringCutsToTheLengthsKeptAndKeepsAClearedPhone) {
  MapStore store;
  store.values["PhoneNo"] = "555-1234";
  // Over-long values are cut. A 120-character name keeps 99, the 100-character email keeps its
  // first 99 (ending in '@'), and a 60-character city keeps 49. The empty phone number leaves the
  // stored "555-1234" in place.
  Particulars p{std::string(120, 'n'), std::string(98, 'e') + "@x", "", std::string(CountryList()[4]),
                std::string(60, 'c')};
  ASSERT_TRUE(StoreParticulars(p, store).ok());
  EXPECT_EQ(store.saves, 1);
  EXPECT_EQ(store.values["NameEnglish"].size(), 99u);
  EXPECT_EQ(store.values["EmailAddress"], std::string(98, 'e') + "@");
  EXPECT_EQ(store.values["City"].size(), 49u);
  EXPECT_EQ(store.values["PhoneNo"], "555-1234");
  p.phoneNumber = std::string(25, '9');
  ASSERT_TRUE(StoreParticulars(p, store).ok());
  // A 25-digit phone number is cut to 19 digits.
  EXPECT_EQ(store.values["PhoneNo"], std::string(19, '9'));

  // Reading back selects the country in the list; an unknown stored country selects none.
  Particulars back = LoadParticulars(store);
  EXPECT_EQ(back.country, CountryList()[4]);
  EXPECT_TRUE(ParticularsComplete(back));
  store.values["Country"] = "Atlantis";
  // An unknown stored country loads as empty, which makes the record incomplete.
  EXPECT_EQ(LoadParticulars(store).country, "");
  EXPECT_FALSE(ParticularsComplete(LoadParticulars(store)));
}

TEST(ParticularsTest, CountryListAndWhatIsSentForTheTamilEntries) {
  const auto list = CountryList();
  // The list holds 130 entries ending in "Other", and FindCountry returns an entry's index.
  ASSERT_EQ(list.size(), 130u);
  EXPECT_EQ(list[5], "Algeria");
  EXPECT_EQ(list.back(), "Other");
  EXPECT_EQ(FindCountry("Sri Lanka"), 103u);
  struct Case {
    size_t index;
    std::string_view sent;
  };
  // Entries 0 to 4 are sent as the byte strings below, while other entries, such as 103, are sent
  // as listed. Entry 2's listed text, checked after the loop, differs from the bytes sent for it.
  for (const Case& c : std::initializer_list<Case>{
           {0, "\xBA\xA2\xED\xB8\xF4\xE2\xF7"},
           {1, "\xC1\xA7\xC4\xBA\xA2\xC2\xA1"},
           {2, "\xBE\xC1\xA2\xFA\x20\xBF\xA1\xCE\x2C\x20\xFE\xF3\xBE\xA2\xC2\xA1"},
           {3, "\xFE\xF3\xBE\xA2\xC2\xA1"},
           {4, "\xFE\xC4\xED\xA8\xB8"},
           {103, "Sri Lanka"}}) {
    EXPECT_EQ(CountryToSend(list[c.index]), c.sent) << c.index;
  }
  EXPECT_EQ(list[2], "\x83\xB9\xB1\xC6\x91\x20\x28\xB0\xC1\xE2\x20\xB5\x91\xA8\x29");
}

}  // namespace
}  // namespace tavel::webmailer
