/*
 * Tests the host-menu tables and helpers: each item's text and identifier, the mode-dependent
 * caption, which application windows get the menu, parsing of the insert-menu file, classification
 * of command identifiers by range, and the status text.
 */
#include "engine/tavrtl/host_menu.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tavel::menu {
namespace {

// Recurses into submenus so that nested command identifiers are counted; the multiset keeps
// repeats for the uniqueness check.
void CollectIds(std::span<const MenuItem> items, std::multiset<int>& ids) {
  for (const MenuItem& item : items) {
    if (item.kind == MenuItem::Kind::kCommand) ids.insert(item.id);
    if (item.kind == MenuItem::Kind::kSubmenu) CollectIds(item.children, ids);
  }
}

TEST(HostMenuTest, ItemsCarryTheirTextsAndUniqueIdentifiers) {
  struct Case {
    int id;
    std::string_view text;
  };
  const Case cases[] = {
      {49001, "&Tamil Keyboard    F12"}, {49300, "To &Tavel"},         {49399, "&Default Romanised ..."},
      {49007, "C&heck Selection"},       {49101, "Tamil9&9 Keyboard"}, {49107, "Quorel-&6 Keyboard"},
      {49209, "Mala&yalam"},             {49208, "Te&lugu"},           {49500, "Edit..."},
      {49006, "&About Quorel ..."},
  };
  for (const Case& c : cases) {
    const MenuItem* item = FindItem(c.id);
    ASSERT_NE(item, nullptr) << c.id;
    EXPECT_EQ(item->text, c.text);
  }
  // 49200 is classified as not ours as well, so no item may carry it.
  EXPECT_EQ(FindItem(49200), nullptr);  // romanised output is not offered

  std::multiset<int> ids;
  CollectIds(HostMenu(), ids);
  // The set's size equals the multiset's only when no identifier appears twice.
  EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());

  // Malayalam stands before Telugu in the encoding submenu.
  const MenuItem& encodings = HostMenu()[9];
  // Checks that index 9 really is the encoding submenu before its children's positions are tested.
  ASSERT_EQ(encodings.text, "Set &Encoding");
  EXPECT_EQ(encodings.children[8].id, 49209);
  EXPECT_EQ(encodings.children[9].id, 49208);
  // Separators take positions too, so child indexes count them.
  EXPECT_EQ(encodings.children[5].kind, MenuItem::Kind::kSeparator);
}

TEST(HostMenuTest, TamilKeyboardCaptionFollowsTheMode) {
  EXPECT_EQ(TamilKeyboardCaption(false), "&Tamil Keyboard    F12");
  EXPECT_EQ(TamilKeyboardCaption(true), "System Keyboard    F12");
}

TEST(HostMenuTest, KnownApplicationMatching) {
  struct Case {
    std::string_view cls;
    std::string_view commandLine;
    std::string_view executable;  // empty: no menu
  };
  // A class matches by prefix ("NotepadPlus" matches "Notepad"), and the command line must also
  // name that entry's executable, so Notepad's class with WORDPAD.EXE gets no menu.
  const Case cases[] = {
      {"Notepad", "C:\\WINDOWS\\NOTEPAD.EXE", "NOTEPAD.EXE"},
      {"NotepadPlus", "NOTEPAD.EXE A.TXT", "NOTEPAD.EXE"},  // class prefix
      {"Notepad", "WORDPAD.EXE", ""},
      {"Afx:400:1", "C:\\ACROBAT\\ACRORD32.EXE", "ACRORD32.EXE"},
      {"TForm1", "C:\\Q\\QTUTOR.EXE", "QTUTOR.EXE"},
      {"IEFrame", "EXPLORE.EXE", ""},               // browser frames never get it
      {"TApplication", "C:\\SMSDESK.EXE", ""},      // nor does the SMS console
      {"Edit", "NOTEPAD.EXE", ""},
  };
  for (const Case& c : cases) {
    const auto host = MenuHostFor(c.cls, c.commandLine);
    if (c.executable.empty()) {
      EXPECT_FALSE(host) << c.cls << " " << c.commandLine;
    } else {
      ASSERT_TRUE(host) << c.cls << " " << c.commandLine;
      EXPECT_EQ(host->executable, c.executable);
    }
  }
  // Pins the table's size and one entry's position so that reordering or dropping entries is
  // caught.
  EXPECT_EQ(KnownApplications().size(), 38u);
  EXPECT_EQ(KnownApplications()[17].classPrefix, "Outlook Express Browser");
}

TEST(InsertMenuTest, LinesBecomeItemsUpToTheEndMark) {
  // Lines after "{EOF}" are ignored; a line without a blank gives no item but still uses up an
  // identifier, so 49402 is skipped.
  const auto items = ParseInsertMenu(
      "greeting.txt Vanakkam\r\n"
      "sign.txt Yours truly\r\n"
      "nocaption\r\n"
      "last.txt Last one\r\n"
      "{EOF}\r\n"
      "after.txt Never\r\n");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].id, 49400);
  EXPECT_EQ(items[1].id, 49401);
  // The caption keeps its leading blank, and the file name is the text before the first blank.
  EXPECT_EQ(items[1].caption, " Yours truly");
  EXPECT_EQ(items[1].fileName, "sign.txt");
  EXPECT_EQ(items[2].id, 49403);  // the line without a blank still counts
}

TEST(InsertMenuTest, LineEndsAndLimits) {
  // A last line without a line end keeps its last character; LF-only files work.
  auto items = ParseInsertMenu("a.txt One\nb.txt Two");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].caption, " One");
  EXPECT_EQ(items[1].caption, " Two");

  std::string many;
  // 150 lines give only 100 items, identifiers 49400 to 49499.
  for (int i = 0; i < 150; ++i) many += "f" + std::to_string(i) + ".txt Item\r\n";
  items = ParseInsertMenu(many);
  ASSERT_EQ(items.size(), 100u);
  EXPECT_EQ(items.back().id, 49499);

  EXPECT_TRUE(ParseInsertMenu("").empty());
  // A trailing slash in the folder is not doubled.
  EXPECT_EQ(InsertMenuPath("/home/u"), "/home/u/tavel_insert.mnu");
  EXPECT_EQ(InsertMenuPath("/home/u/"), "/home/u/tavel_insert.mnu");
}

TEST(MenuCommandTest, EachIdentifierRange) {
  using K = Command::Kind;
  struct Case {
    int id;
    Command command;
  };
  // Worked bounds: layouts 49100 to 49107 carry values 0 to 7 and 49108 is not ours; encodings
  // carry id minus 49200, with 49200 and 49213 not ours; 49002 to 49008, 49300 to 49305, 49399,
  // 49400 and 49500 go to the host.
  const Case cases[] = {
      {49001, {K::kToggleTamil, 0}},  {49100, {K::kSetLayout, 0}},   {49107, {K::kSetLayout, 7}},
      {49108, {K::kNotOurs, 0}},      {49200, {K::kNotOurs, 0}},     {49201, {K::kSetEncoding, 1}},
      {49209, {K::kSetEncoding, 9}},  {49212, {K::kSetEncoding, 12}}, {49213, {K::kNotOurs, 0}},
      {49215, {K::kSetEncoding, 15}}, {49002, {K::kSendToHost, 0}},  {49008, {K::kSendToHost, 0}},
      {49009, {K::kNotOurs, 0}},      {49300, {K::kSendToHost, 0}},  {49305, {K::kSendToHost, 0}},
      {49306, {K::kNotOurs, 0}},      {49399, {K::kSendToHost, 0}},  {49400, {K::kSendToHost, 0}},
      {49500, {K::kSendToHost, 0}},   {49501, {K::kNotOurs, 0}},     {1, {K::kNotOurs, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyCommand(c.id), c.command) << c.id;

  // Only the listed group-opening identifiers open the engine's pop-ups; 0 and other items do not.
  for (int id : {49001, 49100, 49201, 49300, 49500}) EXPECT_TRUE(IsEnginePopup(id)) << id;
  for (int id : {49002, 49101, 49206, 0}) EXPECT_FALSE(IsEnginePopup(id)) << id;
}

TEST(StatusTextTest, ShowsLayoutEncodingAndMode) {
  // Three lines with fixed labels, the mode shown as On or Off.
  EXPECT_EQ(StatusText("Tamil99", "TSCII", false),
            "Keyboard  : Tamil99\nEncoding  : TSCII\nTamil Mode : Off");
  EXPECT_EQ(StatusText("Tavel", "Unicode Tamil", true),
            "Keyboard  : Tavel\nEncoding  : Unicode Tamil\nTamil Mode : On");
}

}  // namespace
}  // namespace tavel::menu
