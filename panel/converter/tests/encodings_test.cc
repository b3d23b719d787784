/*
 * Tests EncodingList, which is built from the .mtx files of a home folder and records the list
 * positions of well-known encodings, and the table that maps converter identifiers to matrix files
 * and status names.
 */
#include "panel/converter/encodings.h"

#include <gtest/gtest.h>

#include "panel/converter/tests/test_util.h"

namespace tavel {
namespace {

using enum ConverterId;

using namespace testing_util;

// A matrix head: comment lines, a version line, then the line the list uses as the entry's name.
std::string MatrixHead(std::string_view name) {
  return "# comment\n# more\nQuorel Version : 8.0.1b\n" + std::string(name) + "\nFont\n";
}

// Only names ending in .mtx, in any case, are listed (notes.txt is not), in file-name order. The
// nine .mtx files therefore give entries 0 to 8.
TEST(EncodingList, FillsTheWellKnownPositionsByName) {
  ScratchDir home;
  // Name order is list order.
  WriteBytes(home / "a.mtx", MatrixHead("Tavel Tamil"));
  WriteBytes(home / "b.mtx", MatrixHead("Default Roman"));
  WriteBytes(home / "c.MTX", MatrixHead("TSCII 1.7 Tamil"));
  WriteBytes(home / "d.mtx", "#only comments\r\nQuorel Version : 8.0.1b\r\nTAB Tamil (TAB)\r\n");
  WriteBytes(home / "e.mtx", MatrixHead("TSCII 1.7 Tamil, newer"));
  WriteBytes(home / "f.mtx", MatrixHead("Quorel 6 & 7 Tamil"));
  WriteBytes(home / "g.mtx", "# nothing but comments\n#\n");
  WriteBytes(home / "h.mtx", "");
  WriteBytes(home / "notes.txt", MatrixHead("Kanian"));
  // "Tavel Tamil" is tried before "TAB": an entry that contains both fills only the first.
  WriteBytes(home / "i.mtx", MatrixHead("Tavel Tamil TAB"));

  const EncodingList list = EncodingList::Build(home.path());
  ASSERT_EQ(list.entries().size(), 9u);
  EXPECT_TRUE(list.message().empty());
  EXPECT_EQ(list.entries()[0].name, "Tavel Tamil");
  EXPECT_EQ(list.entries()[0].path, home / "a.mtx");
  EXPECT_EQ(list.entries()[3].name, "TAB Tamil (TAB)");  // CR LF line ends
  // Without a name line a file is listed under its file name.
  EXPECT_EQ(list.entries()[6].name, "g.mtx");
  EXPECT_EQ(list.entries()[7].name, "h.mtx");

  EXPECT_EQ(list.Position(WellKnown::kTavel), 8);  // the last entry that matches
  EXPECT_EQ(list.Position(WellKnown::kDefaultRoman), 1);
  // c.mtx and e.mtx both name TSCII 1.7, and the later one, e at 4, is the one kept.
  EXPECT_EQ(list.Position(WellKnown::kTscii17), 4);
  EXPECT_EQ(list.Position(WellKnown::kTab), 3);
  EXPECT_EQ(list.Position(WellKnown::kQuorel6), 5);
  EXPECT_EQ(list.Position(WellKnown::kKanian), 0);  // unfilled reads as 0

  struct Case {
    ConverterId identifier;
    std::optional<int> position;
  };
  const Case cases[] = {{kRomanised, 1}, {kTargetRomanised, 1}, {kTavel, 8}, {kTargetTavel, 8},
                        {kTscii17, 4},   {kTargetTscii17, 4},   {kQuorel6, 5}, {kTargetChosen, std::nullopt},
                        {static_cast<ConverterId>(49207), std::nullopt}};
  // Source and target identifiers of one encoding give the same position. kTargetChosen and an
  // unknown number give nothing, unlike Position, which reads an unfilled slot as 0.
  for (const Case& c : cases) EXPECT_EQ(list.PositionFor(c.identifier), c.position) << Number(c.identifier);
}

// Of 52 files only m00 to m49 are kept, in name order, and the list's message says why.
TEST(EncodingList, StopsAtFifty) {
  ScratchDir home;
  for (int i = 0; i < 52; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "m%02d.mtx", i);
    WriteBytes(home / name, MatrixHead("Encoding " + std::to_string(i)));
  }
  const EncodingList list = EncodingList::Build(home.path());
  EXPECT_EQ(list.entries().size(), 50u);
  EXPECT_EQ(list.message(), "Max no. of encoding exceeded");
  EXPECT_EQ(list.entries().back().name, "Encoding 49");
}

// A home folder that does not exist is not an error: the list is just empty, and well-known
// positions read 0.
TEST(EncodingList, MissingHomeGivesAnEmptyList) {
  const EncodingList list = EncodingList::Build("/nonexistent/tavel/home");
  EXPECT_TRUE(list.entries().empty());
  EXPECT_EQ(list.Position(WellKnown::kUnicode), 0);
}

// FindConverterEncoding returns a pointer, null for any number it does not know, including 70000.
TEST(EncodingTable, IdentifiersNameTheirMatrices) {
  EXPECT_EQ(FindConverterEncoding(kRomanised)->matrixFile, "roman.mtx");
  EXPECT_EQ(FindConverterEncoding(kTargetRomanised)->matrixFile, "roman.mtx");
  EXPECT_EQ(FindConverterEncoding(kTargetUnicode)->statusName, "Unicode");
  EXPECT_EQ(FindConverterEncoding(kTscii16)->statusName, "TSCII 1.6");
  EXPECT_EQ(FindConverterEncoding(kTam)->matrixFile, "TAM_Tamil.mtx");
  EXPECT_EQ(FindConverterEncoding(49207u), nullptr);
  EXPECT_EQ(FindConverterEncoding(70000u), nullptr);
  // No identifier selects the "Quorel 5 Tamil" entry.
  for (const ConverterEncoding& e : ConverterEncodings()) EXPECT_NE(WellKnownFor(e.id), WellKnown::kQuorel5);
}

}  // namespace
}  // namespace tavel
