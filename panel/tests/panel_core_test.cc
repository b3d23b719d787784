/*
 * Table-driven unit tests of the panel's core functions, which run without windows or processes.
 * They cover the mapping between list positions and encoding numbers, the save question when
 * leaving a page, the font-row string, how setup fields are copied into TAVELINI, how command ids
 * are classified, the work-file conversions, the second-start decision and the default romanised
 * matrix. Each case row is checked separately, and the streamed values name the failing row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstdlib>
#include <filesystem>

#include "panel/converter/encodings.h"
#include "panel/core/default_roman.h"
#include "panel/core/panel_commands.h"
#include "platform/testing/testing.h"
#include "panel/core/setup_page.h"
#include "panel/core/start_up.h"

namespace tavel::panel {
namespace {

// The mapping is not in order at the end: position 7 stores encoding 9 and position 8 stores 8.
// Every listed pair is checked in both directions, so each round trip must give back the same
// value.
TEST(SetupLists, EncodingPositionsMapBothWays) {
  const struct {
    int position;
    int encoding;
  } cases[] = {{0, 1}, {1, 2}, {4, 5}, {5, 6}, {6, 7}, {7, 9}, {8, 8}};
  for (const auto& c : cases) {
    EXPECT_EQ(EncodingForPosition(c.position), c.encoding) << c.position;
    EXPECT_EQ(PositionForEncoding(c.encoding), c.position) << c.encoding;
  }
  // Any position outside the list gives -1, whether it is negative or past the last one (8).
  for (int outside : {-1, 9, 100}) EXPECT_EQ(EncodingForPosition(outside), -1) << outside;
  // Romanised and the encodings the list does not offer select nothing.
  for (int missing : {0, 10, 13, 49206}) EXPECT_EQ(PositionForEncoding(missing), -1) << missing;
}

// AsksToSave is true only when leaving kSetup or kFonts for kCollapsed with edits pending. Moving
// between the two editing pages keeps the edits without asking.
TEST(SetupPages, OnlyLeavingAnEditingPageWithEditsAsks) {
  using P = Page;
  const struct {
    P from, to;
    bool modified, asks;
  } cases[] = {
      {P::kSetup, P::kCollapsed, true, true},  {P::kFonts, P::kCollapsed, true, true},
      {P::kSetup, P::kCollapsed, false, false}, {P::kSetup, P::kFonts, true, false},
      {P::kFonts, P::kSetup, true, false},     {P::kCollapsed, P::kCollapsed, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AsksToSave(c.from, c.to, c.modified), c.asks)
        << static_cast<int>(c.from) << "->" << static_cast<int>(c.to) << " modified " << c.modified;
  }
}

// Each of the six rows comes from one character: '1' chooses the row and any other character
// leaves it unchosen. For example, "1x1Y111111" reads as 1,0,1,0,1,1, and the characters after the
// sixth are ignored. The string written back always has six characters.
TEST(FontGrid, RowsFollowTheLoadString) {
  const FontChoice choice = FontChoiceFrom("101111");
  EXPECT_EQ(choice, (FontChoice{true, false, true, true, true, true}));
  EXPECT_EQ(LoadEncodingsFrom(choice), "101111");
  // A short or odd stored value leaves the missing rows unchosen, never reads past it.
  EXPECT_EQ(LoadEncodingsFrom(FontChoiceFrom("11")), "110000");
  // Worked example: 'x' and 'Y' at positions 1 and 3 become 0. Only the first six characters
  // count.
  EXPECT_EQ(LoadEncodingsFrom(FontChoiceFrom("1x1Y111111")), "101011");
}

// FieldsFrom turns CharSet 2 into position 1, as in the position table. ApplySetup then writes the
// fields back with different limits for the two names.
TEST(SetupOk, TakesTheFieldsOver) {
  TAVELINI settings;
  settings.KbdType = 3;
  settings.CharSet = 2;
  SetupFields fields = FieldsFrom(settings);
  EXPECT_EQ(fields.encodingPosition, 1);
  // 98 ASCII bytes plus three 3-byte letters make 101 characters and 107 bytes.
  fields.nameEnglish = std::string(98, 'a') + "அஆஇ";  // 101 characters, the last ones 3 bytes each
  fields.nameTamil = std::string(120, '\xB0');
  fields.keyboardPosition = -1;  // no choice keeps the stored layout
  fields.encodingPosition = 7;
  fields.hideSplash = true;
  ApplySetup(fields, settings);
  // The English name is cut to 100 characters, not 100 bytes: 98 'a' plus two Tamil letters is 104
  // bytes.
  EXPECT_EQ(settings.NameEnglish, std::string(98, 'a') + "அஆ");
  // The Tamil name is 8-bit and is cut to 100 bytes.
  EXPECT_EQ(settings.NameTamil.size(), 100u);
  EXPECT_EQ(settings.KbdType, 3);
  // Position 7 maps to encoding 9, as in the position table.
  EXPECT_EQ(settings.CharSet, 9);
  EXPECT_FALSE(settings.ShowSplash);
  // These last three values are not taken from the fields. The test expects them after ApplySetup
  // whatever the fields held.
  EXPECT_TRUE(settings.loadAllFonts);
  EXPECT_FALSE(settings.instold);
  EXPECT_EQ(settings.SmtpServer, kOutgoingMailServer);
}

TEST(PanelCommands, IdentifiersAndTheirBounds) {
  const struct {
    int id;
    Command command;
  } cases[] = {
      {10000, {Action::kOpenSetup}},
      {10001, {Action::kStartCompanion, 0, kSmtpMailerProgram}},
      {10002, {Action::kStartCompanion, 0, kEditorProgram}},
      {10004, {Action::kStartCompanion, 0, kInsertEditorProgram}},
      {49500, {Action::kStartCompanion, 0, kInsertEditorProgram}},
      {10005, {Action::kStartCompanion, 0, kMatrixEditorProgram}},
      {10006, {}},
      {10007, {Action::kQuit}},
      {9019, {Action::kContinueSelection}},
      {49001, {}},
      {49003, {Action::kSelection, 49003}},
      {49305, {Action::kSelection, 49305}},
      {49306, {}},
      {49099, {}},
      {49100, {Action::kSetLayout, 0}},
      {49107, {Action::kSetLayout, 7}},
      {49108, {}},
      {49200, {}},
      {49209, {Action::kSetEncoding, 9}},
      {49213, {}},
      {49215, {Action::kSetEncoding, 15}},
      {49011, {Action::kConvertWorkFile, 49011}},
      {49399, {Action::kDefaultRomanised}},
      {49400, {Action::kInsertText, 1}},
      {49402, {Action::kInsertText, 3}},
      {49499, {Action::kInsertText, 100}},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyCommand(c.id), c.command) << c.id;
}

// The first argument picks the command and the second the encoding id. 49009 and 49011 both use
// 49202, but in opposite directions, which gives a round trip.
TEST(PanelCommands, WorkFileConversions) {
  using C = ConverterId;
  const auto is = [](std::optional<WorkFileConversion> got, C source, C target) {
    return got && got->source == source && got->target == target;
  };
  EXPECT_TRUE(is(WorkFileConversionFor(49009, 49202), C::kTavel, C::kTscii17));
  EXPECT_TRUE(is(WorkFileConversionFor(49011, 49202), C::kTscii17, C::kUnicode));
  EXPECT_TRUE(is(WorkFileConversionFor(49012, 49201), C::kTavel, C::kRomanised));
  EXPECT_FALSE(WorkFileConversionFor(49012, 12345));
  EXPECT_FALSE(WorkFileConversionFor(49012, -1));
  // 0x1C031 is 49201 plus exactly 65536, so a truncation to 16 bits would land on a known id.
  EXPECT_FALSE(WorkFileConversionFor(49012, 0x1C031));  // no wrap-around into a known id
  // 49003 is a selection command, not a work-file command, so no conversion is found for it.
  EXPECT_FALSE(WorkFileConversionFor(49003, 49201));
}

// An argument list holding "-m" ends quietly even next to other arguments. With no arguments, the
// first flag picks the editor, the second flag picks the SMTP mailer, and with neither flag the
// result is an error.
TEST(SecondStartTest, MinusMIsQuietOtherwiseACompanionOrTheError) {
  using K = SecondStart::Kind;
  const std::vector<std::string> quiet = {"-x", "-m"};
  const std::vector<std::string> none;
  EXPECT_EQ(DecideSecondStart(quiet, true, true).kind, K::kQuietExit);
  EXPECT_EQ(DecideSecondStart(none, true, true).program, kEditorProgram);
  EXPECT_EQ(DecideSecondStart(none, false, true).program, kSmtpMailerProgram);
  EXPECT_EQ(DecideSecondStart(none, false, false).kind, K::kShowError);
}

TEST(DefaultRomanised, ChosenMatrixBecomesTheConvertersDefault) {
  // The fresh temp home starts with only the copied matrix, so the list is built from that file
  // alone.
  tavel::testing::TempDir home;
  const std::filesystem::path data = std::getenv("TAVEL_HOME");
  std::filesystem::copy_file(data / "tavel_roman.mtx", home / "tavel_roman.mtx");
  // Before the call, the default Roman sits at position 0.
  EXPECT_EQ(EncodingList::Build(home.path()).Position(WellKnown::kDefaultRoman), 0);
  ASSERT_TRUE(MakeDefaultRomanised(home / "tavel_roman.mtx", home.path()));
  const EncodingList list = EncodingList::Build(home.path());
  const int position = list.Position(WellKnown::kDefaultRoman);
  // After the call the list holds two entries: the chosen matrix and the new default built from
  // it.
  ASSERT_EQ(list.entries().size(), 2u);
  EXPECT_EQ(list.entries()[static_cast<size_t>(position)].path.filename(), "roman.mtx");
  EXPECT_EQ(list.entries()[static_cast<size_t>(position)].name, "Default Roman");
  // A file that is no matrix leaves the old default alone.
  EXPECT_FALSE(MakeDefaultRomanised(home / "missing_roman.mtx", home.path()));
  EXPECT_EQ(EncodingList::Build(home.path()).entries().size(), 2u);
}

}  // namespace
}  // namespace tavel::panel
