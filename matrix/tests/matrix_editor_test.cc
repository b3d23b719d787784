// The matrix editor's decisions: the five letter lists, the expansion from the vowel
// signs, saving, and the author's check and trial line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "matrix/editor/matrix_editor.h"
#include "matrix/tests/hex.h"
#include "tavel/files.h"

namespace tavel::matrixpad {
namespace {

namespace fs = std::filesystem;

fs::path Home() { return fs::path(std::getenv("TAVEL_HOME")); }

MTX Shipped(const std::string& file) {
  MTX mtx;
  Result<MtxReadReport> read = mtx.Read(Home() / file);
  EXPECT_TRUE(read.ok()) << file;
  return mtx;
}

TEST(MatrixEditor, EveryShippedMatrixSavesUnchangedToTheSameBytes) {
  int files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(Home())) {
    if (entry.path().extension() != ".mtx") continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    const Result<std::string> original = ReadWholeFile(entry.path());
    ASSERT_TRUE(original.ok());
    MTX read;
    ASSERT_TRUE(read.Read(entry.path()).ok());
    MatrixFormState form = FromMatrix(read);
    // Leaving the lists and the grid, as a user looking around does, changes nothing.
    ListsToGrid(form);
    GridToLists(form);
    const Result<std::string> saved = ToMatrix(form).Serialize();
    ASSERT_TRUE(saved.ok()) << saved.error().message;
    EXPECT_EQ(*saved, *original);
  }
  EXPECT_GT(files, 0) << "no matrices in " << Home();
}

TEST(MatrixEditor, NewMatrixSavesTheFreshFile) {
  MatrixFormState form = NewMatrix("/m");
  EXPECT_EQ(form.fileName, "/m/Untitled.mtx");
  const std::string file = *ToMatrix(form).Serialize();
  EXPECT_NE(file.find("\n0,0,0,,,,,,,,,,,,,,,\n"), std::string::npos) << file;
  MTX back;
  back.Parse(file);
  for (int c = 0; c < kColumns; ++c) {
    EXPECT_EQ(back.matrix[kSriRow][c], c == 0 ? "" : "<notdef>");
    EXPECT_EQ(back.matrix[1][c], "");
  }
  EXPECT_EQ(back.remarks, "Enter_your_comments_here\n");
}

TEST(MatrixEditor, OpeningNamesWhatTheFormCannotKeep) {
  MTX mtx;
  mtx.replacement[23] = {"a", "b"};
  EXPECT_TRUE(NotKept(mtx).empty());
  mtx.replacement[24] = {"x", ""};
  mtx.replacement[99] = {"", "y"};
  EXPECT_EQ(NotKept(mtx), (std::vector<std::string>{
                              "replacement 25 (x -> ) has no row in the editor and is not saved again",
                              "replacement 100 ( -> y) has no row in the editor and is not saved again"}));
}

TEST(MatrixEditor, LengthsCountOnlyDefinedCells) {
  MatrixFormState form = NewMatrix("");
  form.cells[3][2] = "<notdef>";
  form.replacement[5][1] = "<notdef>";
  MTX only = ToMatrix(form);
  EXPECT_EQ(only.maxCellLength, 0);
  EXPECT_EQ(only.maxReplaceLength, 0);
  form.cells[3][4] = "abc";
  form.replacement[23] = {"x", "yyyy"};
  MTX some = ToMatrix(form);
  EXPECT_EQ(some.maxCellLength, 3);
  EXPECT_EQ(some.maxReplaceLength, 4);
  EXPECT_EQ(some.replacement[23][1], "yyyy");
  EXPECT_EQ(some.replacement[24][0], "");
}

TEST(MatrixEditor, RemarksKeepTheirLinesThroughSaveAndOpen) {
  MatrixFormState form = NewMatrix("");
  form.remarks = "first\nsecond\n";
  MTX read;
  read.Parse(*ToMatrix(form).Serialize());
  EXPECT_EQ(FromMatrix(read).remarks, "first\nsecond\n");
}

// The cells of the list `list`, as text for comparison.
std::vector<std::string> CellsOf(const MatrixFormState& form, LetterList list) {
  std::vector<std::string> out;
  for (CellPosition at : ListCells(list, form.definingMeys)) out.push_back(form.cell(at));
  return out;
}

TEST(MatrixEditor, ListsFillTheirCells) {
  struct Case {
    const char* text;
    bool meys;
    std::vector<std::string> hard;
  };
  const std::string nd = "<notdef>";
  const Case cases[] = {
      {"k c", false, {"k", "c", nd, nd, nd, nd}},
      {"k,c", false, {"k", "c", nd, nd, nd, nd}},
      {"  k  ,  c  ", false, {"k", "c", nd, nd, nd, nd}},
      {"k ,  , t", false, {"k", "", "t", nd, nd, nd}},            // an empty cell between separators
      {"k , c ,", false, {"k", "c", "old", nd, nd, nd}},          // a final separator keeps the next cell
      {"1 2 3 4 5 6 7 8", true, {"1", "2", "3", "4", "5", "6"}},  // extra items are left out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MatrixFormState form = NewMatrix("");
    form.definingMeys = c.meys;
    for (CellPosition at : ListCells(LetterList::kHard, c.meys)) form.cell(at) = "old";
    form.cells[2][0] = "soft";
    form.list(LetterList::kHard) = c.text;
    ListsToGrid(form);
    EXPECT_EQ(CellsOf(form, LetterList::kHard), c.hard);
    EXPECT_EQ(form.cells[2][0], "soft");  // another list's cell
    EXPECT_EQ(form.cells[1][c.meys ? 0 : kPureColumn], "");
  }
}

TEST(MatrixEditor, EmptyListsChangeNothingAndGridRebuildsThem) {
  MatrixFormState form = NewMatrix("");
  form.cells[0][0] = "a";
  form.cells[0][12] = "q";
  form.cells[1][0] = "ka";
  form.list(LetterList::kSoft) = "   ";
  ListsToGrid(form);
  EXPECT_EQ(form.cells[2][0], "");
  GridToLists(form);
  EXPECT_EQ(form.list(LetterList::kVowels), "a ,  ,  ,  ,  ,  ,  ,  ,  ,  ,  ,  , q");
  EXPECT_EQ(form.list(LetterList::kHard), "ka ,  ,  ,  ,  , ");
  EXPECT_EQ(form.list(LetterList::kSoft), "");
  // The list gives back the grid it came from.
  MatrixFormState again = form;
  ListsToGrid(again);
  EXPECT_EQ(again.cells, form.cells);
  // Clearing every vowel cell empties the vowel list.
  form.cells[0].fill("");
  GridToLists(form);
  EXPECT_EQ(form.list(LetterList::kVowels), "");
  // Defining Meys reads the pure consonants.
  form.cells[1][kPureColumn] = "k";
  form.definingMeys = true;
  GridToLists(form);
  EXPECT_EQ(form.list(LetterList::kHard), "k ,  ,  ,  ,  , ");
}

MatrixFormState WithBases() {
  MatrixFormState form = NewMatrix("");
  for (int row = 1; row <= 23; ++row) form.cells[row][0] = "B" + std::to_string(row);
  form.cells[2][0] = "";  // a consonant the encoding cannot write
  return form;
}

TEST(MatrixEditor, ExpandingWithKaalFillsOnlyItsColumn) {
  MatrixFormState form = WithBases();
  form.modifiers[kKaal] = "-a";
  ASSERT_FALSE(FirstExpansionConflict(form));
  MatrixFormState expected = form;
  for (int row = 1; row <= 23; ++row) {
    if (row != 2) expected.cells[row][1] = "B" + std::to_string(row) + "-a";
  }
  Expand(form, false);
  EXPECT_EQ(form.cells, expected.cells);
}

TEST(MatrixEditor, ExpandingOverExistingCells) {
  MatrixFormState form = WithBases();
  form.modifiers[kKaal] = "-a";
  form.cells[1][1] = "hand";
  form.cells[1][7] = "other";  // nedil kombu is empty: not a conflict
  EXPECT_EQ(FirstExpansionConflict(form), (CellPosition{1, 1}));
  MatrixFormState keep = form;
  Expand(keep, false);
  EXPECT_EQ(keep.cells[1][1], "hand");
  EXPECT_EQ(keep.cells[3][1], "B3-a");
  EXPECT_EQ(keep.cells[1][7], "other");
  Expand(form, true);
  EXPECT_EQ(form.cells[1][1], "B1-a");
  EXPECT_EQ(form.cells[1][7], "");  // inactive steps empty their column
  EXPECT_EQ(form.cells[1][0], "B1");
  EXPECT_EQ(form.cells[0], NewMatrix("").cells[0]);
}

TEST(MatrixEditor, ExpansionTable) {
  struct Case {
    bool meys;
    int column;
    const char* expected;  // for row ka, base "B"
  };
  const Case cases[] = {
      {false, 1, "Bk"},  {false, 2, "Bi"},   {false, 6, "eB"},  {false, 7, "EB"},
      {false, 8, "xB"},  {false, 9, "eBk"},  {false, 10, "EBk"}, {false, 11, "eBw"},
      {false, 12, "B."}, {false, 4, ""},     // u of the Tamil consonants is a letter of its own
      {true, 4, "Bu"},   {true, 6, "Be"},    {true, 9, "Bo"},   {true, 10, "BO"},
      {true, 0, "B."},   {true, 11, "Bw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.meys << " " << c.column);
    MatrixFormState form = NewMatrix("");
    form.definingMeys = c.meys;
    form.cells[1][c.meys ? kPureColumn : 0] = "B";
    form.cells[19][c.meys ? kPureColumn : 0] = "G";
    form.modifiers = {"k", "i", "I", "u", "U", "e", "E", "x", "o", "O", "w", "."};
    Expand(form, false);
    EXPECT_EQ(form.cells[1][c.column], c.expected);
  }
  // Grantha letters take the u sign also without Defining Meys.
  MatrixFormState form = NewMatrix("");
  form.cells[19][0] = "G";
  form.modifiers[kUMark] = "u";
  Expand(form, false);
  EXPECT_EQ(form.cells[19][4], "Gu");
}

TEST(MatrixEditor, ComposedVowelsNeedBothSigns) {
  MatrixFormState form = NewMatrix("");
  form.cells[1][0] = "B";
  form.cells[1][9] = "kept";
  form.modifiers[kKurilKombu] = "e";
  Expand(form, false);
  EXPECT_EQ(form.cells[1][9], "kept");
  EXPECT_EQ(form.cells[1][6], "eB");
}

// Clearing the letters of a shipped matrix and building them again from its vowels,
// consonants and vowel signs gives the shipped letters back, except where the encoding
// writes a letter with a glyph of its own, or where the shipped file leaves the sign empty.
struct Unexpanded {
  const char* file;
  int column;
  int firstRow;
  int lastRow;
};
constexpr Unexpanded kUnexpanded[] = {
    // u and uu of the Tamil consonants are letters of their own in every encoding.
    {"*", 4, 1, 18}, {"*", 5, 1, 18},
    // TSCII writes the pure consonants and ti, tii as single glyphs; no pulli sign.
    {"tscii17_tamil.mtx", 12, 1, 23}, {"tscii17_tamil.mtx", 2, 5, 5}, {"tscii17_tamil.mtx", 3, 5, 5},
    // TAB: ti and tii are ligatures; the au length mark is the glyph of La, not a sign slot.
    {"TAB_Tamil.mtx", 11, 1, 23}, {"TAB_Tamil.mtx", 2, 5, 5}, {"TAB_Tamil.mtx", 3, 5, 5},
    // Tavel: i and most ii forms are ligatures; the shipped file has no kaal, au or pulli
    // sign, so the columns built from them stay empty.
    {"tavel_tamil.mtx", 1, 1, 23}, {"tavel_tamil.mtx", 2, 1, 23}, {"tavel_tamil.mtx", 3, 1, 23},
    {"tavel_tamil.mtx", 9, 1, 23}, {"tavel_tamil.mtx", 10, 1, 23}, {"tavel_tamil.mtx", 11, 1, 23},
    {"tavel_tamil.mtx", 12, 1, 23},
};

bool Explained(const std::string& file, CellPosition at) {
  for (const Unexpanded& u : kUnexpanded) {
    if ((u.file == std::string("*") || u.file == file) && u.column == at.column && at.row >= u.firstRow &&
        at.row <= u.lastRow) {
      return true;
    }
  }
  return false;
}

TEST(MatrixEditor, ExpansionRebuildsTheShippedMatrices) {
  for (const char* file : {"tavel_tamil.mtx", "tscii17_tamil.mtx", "TAB_Tamil.mtx"}) {
    SCOPED_TRACE(file);
    const MatrixFormState shipped = FromMatrix(Shipped(file));
    MatrixFormState form = shipped;
    for (auto& row : form.cells) row.fill("");
    ListsToGrid(form);
    ASSERT_FALSE(FirstExpansionConflict(form));
    Expand(form, false);
    form.cells[kSriRow] = shipped.cells[kSriRow];
    int same = 0;
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        const std::string& got = form.cells[row][column];
        const std::string& want = shipped.cells[row][column];
        if (got == want) {
          ++same;
        } else if (!Explained(file, {row, column})) {
          ADD_FAILURE() << CellName({row, column}) << ": " << Hex(got) << " instead of " << Hex(want);
        }
      }
    }
    // The vowels, the consonants and the e, ee and ai columns at least come back.
    EXPECT_GE(same, 13 + 23 * 4 + 13);
  }
}

TEST(MatrixEditor, CheckFindsEmptyAndSharedLetters) {
  MatrixFormState form = NewMatrix("");
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) form.cells[row][column] = "c" + std::to_string(row * 13 + column);
  }
  form.cells[kSriRow].fill("<notdef>");
  form.cells[kSriRow][0] = "sri";
  EXPECT_TRUE(CheckMatrix(form).clean());
  form.cells[1][4] = "";
  form.cells[3][5] = "c1";  // the bytes of uyir A
  form.cells[4][0] = "<notdef>";
  form.cells[5][0] = "<notdef>";  // undefined letters are not shared bytes
  const MatrixCheck check = CheckMatrix(form);
  EXPECT_EQ(check.empty, (std::vector<CellPosition>{{1, 4}}));
  ASSERT_EQ(check.shared.size(), 1u);
  EXPECT_EQ(check.shared[0].first, (CellPosition{0, 1}));
  EXPECT_EQ(check.shared[0].second, (CellPosition{3, 5}));
  EXPECT_EQ(CheckLines(check),
            (std::vector<std::string>{"Letters left empty (1): ka u", "The same bytes for uyir A and sa U."}));
}

TEST(MatrixEditor, TryGoesToUnicodeAndBack) {
  const MTX unicode = Shipped("Unicode_s.mtx");
  MatrixFormState tavel = FromMatrix(Shipped("tavel_tamil.mtx"));
  const std::string sample = tavel.cells[1][0] + tavel.cells[10][kPureColumn];  // ka, m
  TryResult tried = TryLine(ToMatrix(tavel), unicode, sample);
  EXPECT_EQ(tried.unicodeUtf8, "கம்");
  EXPECT_TRUE(tried.same) << Hex(tried.back);
  // Bytes given to two letters read as the first of them: the Unicode line shows it.
  tavel.cells[0][0] = tavel.cells[1][0];
  tried = TryLine(ToMatrix(tavel), unicode, sample);
  EXPECT_EQ(tried.unicodeUtf8, "அம்");
}

TEST(MatrixEditor, NamesAndFolders) {
  struct Name {
    const char* typed;
    const char* completed;
  };
  for (const Name& n : {Name{"greek", "/m/greek.mtx"}, Name{"greek.txt", "/m/greek.txt"},
                        Name{"/x/greek", "/x/greek.mtx"}, Name{"/x/", "/x/Untitled.mtx"},
                        Name{"", "/m/Untitled.mtx"}}) {
    EXPECT_EQ(CompleteFileName(n.typed, "/m"), n.completed) << n.typed;
  }
  EXPECT_EQ(ExeFolder("/opt/tavel/bin/matrixpad --x"), "/opt/tavel/bin");
  EXPECT_EQ(ExeFolder("C:\\Quorel\\matrixpad.exe"), "C:\\Quorel");
  EXPECT_EQ(ExeFolder("/opt/my tools/matrixpad"), "/opt");
  EXPECT_EQ(ExeFolder("matrixpad"), "");
}

TEST(MatrixEditor, SaveErrorsNameTheCellAsTheWindowShowsIt) {
  MatrixFormState form = NewMatrix("");
  form.cells[1][4] = "a,b";
  const Result<std::string> refused = ToMatrix(form).Serialize();
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(SaveErrorText(refused.error().message).find("the letter ka u on the page \"Matrix\""), std::string::npos)
      << SaveErrorText(refused.error().message);
  form.cells[1][4] = "";
  form.replacement[0][1] = " x";
  EXPECT_NE(SaveErrorText(ToMatrix(form).Serialize().error().message).find("the replacement of replacement 1"),
            std::string::npos);
}

}  // namespace
}  // namespace tavel::matrixpad
