#include "matrix/mtx.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tavel/files.h"

namespace tavel {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string templ = (fs::temp_directory_path() / "mtx_test_XXXXXX").string();
    path_ = mkdtemp(templ.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// What the editor saves straight after "New Matrix".
MTX NewEditorMatrix() {
  MTX m;
  m.undefinedTag = "<notdef>";
  for (int column = 1; column < 13; ++column) m.matrix[24][column] = "<notdef>";
  return m;
}

std::string NewEditorMatrixFile() {
  std::string text =
      "# This file is automatically maintained by Quorel.\n"
      "# Do not edit this by hand - not even a single keystroke !\n"
      "#\n"
      "Quorel Version : 8.0.1b\n"
      "\n\n<notdef>\n\n\n"
      "0,0,0" + Repeat(",", 15) + "\n"
      "# --- Remarks\n"
      "\n"
      "# --- Replacement Matrix\n" +
      Repeat(", , \n", 25) + "# --- Tamil Matrix\n" + Repeat(Repeat(", ", 13) + "\n", 24) +
      ", " + Repeat("<notdef>, ", 12) + "\n# --- End of File\n";
  return text;
}

// A matrix that uses every field, with bytes above 0x7F and a separator other than ','.
MTX RichMatrix() {
  MTX m;
  m.encodingName = "TSCII 1.7 Tamil";
  m.fontName = "TSCu_Paranar";
  m.undefinedTag = "<notdef>";
  m.createdBy = "Author";
  m.emailAddress = "author@example.org";
  m.remarks = "first line\nsecond line";
  m.separator = ";";
  m.definingMeys = 1;
  m.maxCellLength = 3;
  m.maxReplaceLength = 2;
  for (int slot = 2; slot < 14; ++slot) m.modifiers[slot] = " \xA1" + std::to_string(slot);
  m.replacement[0] = {"\xAD", "\xFE"};
  m.replacement[24] = {"x,y", "z"};
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 13; ++column) {
      m.matrix[row][column] = std::string(1, static_cast<char>(0x80 + row)) +
                              static_cast<char>(0xA0 + column);
    }
  }
  return m;
}

void ExpectSameContent(const MTX& a, const MTX& b) {
  EXPECT_EQ(a.encodingName, b.encodingName);
  EXPECT_EQ(a.fontName, b.fontName);
  EXPECT_EQ(a.undefinedTag, b.undefinedTag);
  EXPECT_EQ(a.createdBy, b.createdBy);
  EXPECT_EQ(a.emailAddress, b.emailAddress);
  EXPECT_EQ(a.separator, b.separator);
  EXPECT_EQ(a.definingMeys, b.definingMeys);
  EXPECT_EQ(a.maxCellLength, b.maxCellLength);
  EXPECT_EQ(a.maxReplaceLength, b.maxReplaceLength);
  for (int slot = 2; slot < 14; ++slot) EXPECT_EQ(a.modifiers[slot], b.modifiers[slot]) << slot;
  EXPECT_EQ(a.replacement, b.replacement);
  EXPECT_EQ(a.matrix, b.matrix);
}

TEST(MtxFile, NewEditorMatrixIsWrittenByteForByteAndReadsBack) {
  const MTX fresh = NewEditorMatrix();
  Result<std::string> bytes = fresh.Serialize();
  ASSERT_TRUE(bytes.ok()) << bytes.error().message;
  EXPECT_EQ(*bytes, NewEditorMatrixFile());

  MTX back;
  const MtxReadReport report = back.Parse(*bytes);
  EXPECT_FALSE(report.oldFormat);
  EXPECT_TRUE(report.problems.empty()) << report.problems[0];
  ExpectSameContent(back, fresh);
  EXPECT_EQ(back.remarks, "\n");  // the line the writer put after the marker
}

TEST(MtxFile, EveryFieldSurvivesWriteAndRead) {
  TempDir dir;
  const MTX rich = RichMatrix();
  ASSERT_TRUE(rich.Write(dir / "rich.mtx").ok());

  MTX back;
  Result<MtxReadReport> report = back.Read(dir / "rich.mtx");
  ASSERT_TRUE(report.ok());
  EXPECT_TRUE(report->problems.empty()) << report->problems[0];
  ExpectSameContent(back, rich);
  EXPECT_EQ(back.fileName, (dir / "rich.mtx").string());
  // Remarks come back with their final line break, which the editor strips before saving.
  EXPECT_EQ(back.remarks, "first line\nsecond line\n");

  // Reading and writing again changes nothing once that line break is gone.
  back.remarks.pop_back();
  EXPECT_EQ(*back.Serialize(), *rich.Serialize());
}

TEST(MtxFile, CrLfLineEndsReadLikeLf) {
  const std::string lf = *RichMatrix().Serialize();
  std::string crlf;
  for (char c : lf) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  MTX a, b;
  a.Parse(lf);
  const MtxReadReport report = b.Parse(crlf);
  EXPECT_TRUE(report.problems.empty());
  ExpectSameContent(a, b);
  EXPECT_EQ(a.remarks, b.remarks);
}

TEST(MtxFile, VersionLineDecidesTheLayout) {
  const std::string body = "Name\nFont\n<nd>\nme\nmail\n1,2,0,,,\n# --- Remarks\n"
                           "# --- Replacement Matrix\n# --- Tamil Matrix\n# --- End of File\n";
  struct Case {
    const char* version;
    bool old;
  };
  for (const Case& c : {Case{"Quorel Version : 8.0.1a", false}, Case{"Quorel Version : 8.0.1b", false},
                        Case{"x 8.0.1b y", false}, Case{"Quorel Version : 7.5", true}}) {
    MTX m;
    const MtxReadReport report = m.Parse(std::string("# c\n#\n") + c.version + "\n" + body);
    EXPECT_EQ(report.oldFormat, c.old) << c.version;
    EXPECT_EQ(m.encodingName, "Name");
    EXPECT_EQ(m.fontName, c.old ? "" : "Font") << c.version;
    EXPECT_EQ(m.undefinedTag, c.old ? "Font" : "<nd>") << c.version;
    if (!c.old) {
      EXPECT_EQ(m.maxReplaceLength, 1);
      EXPECT_EQ(m.maxCellLength, 2);
    }
  }
}

TEST(MtxFile, ReadOfMissingFileFailsAndKeepsTheRecord) {
  TempDir dir;
  MTX m = RichMatrix();
  Result<MtxReadReport> report = m.Read(dir / "absent.mtx");
  ASSERT_FALSE(report.ok());
  EXPECT_NE(report.error().message.find("absent.mtx"), std::string::npos);
  ExpectSameContent(m, RichMatrix());
}

TEST(MtxFile, WriteRefusesWhatWouldNotReadBackAndLeavesTheFileAlone) {
  TempDir dir;
  const fs::path path = dir / "keep.mtx";
  ASSERT_TRUE(WriteFileAtomically(path, "old content").ok());

  struct Case {
    const char* what;
    void (*spoil)(MTX&);
  };
  const Case cases[] = {
      {"empty separator", [](MTX& m) { m.separator.clear(); }},
      {"separator in a cell", [](MTX& m) { m.matrix[3][4] = "a;b"; }},
      {"separator in a modifier", [](MTX& m) { m.modifiers[5] = ";"; }},
      {"line break in a cell", [](MTX& m) { m.replacement[2][1] = "a\nb"; }},
      {"leading space in a cell", [](MTX& m) { m.matrix[0][0] = " a"; }},
      {"over-long cell", [](MTX& m) { m.matrix[1][1] = std::string(50, 'k'); }},
      {"line break in a name", [](MTX& m) { m.encodingName = "a\nb"; }},
      {"marker in the remarks", [](MTX& m) { m.remarks = "x\n# --- Replacement Matrix"; }},
      {"marker in a letter cell", [](MTX& m) { m.matrix[2][0] = "# --- End of File"; }},
      {"marker in a replacement", [](MTX& m) { m.replacement[3][0] = "# --- Tamil Matrix"; }},
      {"space separator", [](MTX& m) { m.separator = " "; }},
  };
  for (const Case& c : cases) {
    MTX m = RichMatrix();
    c.spoil(m);
    const Status status = m.Write(path);
    EXPECT_FALSE(status.ok()) << c.what;
    EXPECT_EQ(*ReadWholeFile(path), "old content") << c.what;
  }
  EXPECT_FALSE(RichMatrix().Write(dir / "no" / "such" / "folder.mtx").ok());
  // A 49-byte cell is the largest that fits.
  MTX fits = RichMatrix();
  fits.matrix[1][1] = std::string(49, 'k');
  EXPECT_TRUE(fits.Write(path).ok());
}

// Malformed files: read as far as they go, never past a capacity, with the problem and
// its line number reported.
TEST(MtxFile, MalformedFilesAreReadAsFarAsTheyGo) {
  const std::string head = "#\nQuorel Version : 8.0.1b\nN\nF\nU\nC\nE\n0,2,0,,," + Repeat(",", 12) + "\n";
  const std::string good_remarks = "# --- Remarks\nR\n# --- Replacement Matrix\n";
  const std::string tamil = "# --- Tamil Matrix\n";
  const std::string letter_line = "a, b, " + Repeat(", ", 11) + "\n";
  const std::string letters = Repeat(letter_line, 25) + "# --- End of File\n";
  struct Case {
    const char* what;
    std::string content;
    std::string problem;  // the start of one of the problems
    void (*check)(const MTX&);
  };
  const Case cases[] = {
      {"empty file", "", "line 1: the file ends before its version line",
       [](const MTX& m) { EXPECT_EQ(m.encodingName, ""); }},
      {"comments only", "#\n#\n", "line 3: the file ends before its version line", nullptr},
      {"ends in the header", "#\nQuorel Version : 8.0.1b\nName\n",
       "line 4: the file ends before the font name",
       [](const MTX& m) { EXPECT_EQ(m.encodingName, "Name"); }},
      {"ends in the remarks", head + "# --- Remarks\nsome\n",
       "line 11: the file ends before '# --- Replacement Matrix'",
       [](const MTX& m) { EXPECT_EQ(m.remarks, "some\n"); }},
      {"ends in the replacement table", head + good_remarks + "a, b, \n",
       "line 13: the file ends before '# --- Tamil Matrix'",
       [](const MTX& m) { EXPECT_EQ(m.replacement[0][1], "b"); }},
      {"ends in the letter matrix", head + good_remarks + tamil + "k, g, \n",
       "line 14: the file ends before '# --- End of File'",
       [](const MTX& m) { EXPECT_EQ(m.matrix[0][1], "g"); }},
      {"bad lengths", "#\nQuorel Version : 8.0.1b\nN\nF\nU\nC\nE\nx,-3,0,,,\n" + good_remarks + tamil + letters,
       "line 8: 'x' is not a length",
       [](const MTX& m) { EXPECT_EQ(m.maxCellLength, 0); }},
      {"short parameter line", "#\nQuorel Version : 8.0.1b\nN\nF\nU\nC\nE\n4,5\n" + good_remarks + tamil + letters,
       "line 8: the parameter line is incomplete",
       [](const MTX& m) { EXPECT_EQ(m.separator, ","); }},
      {"too few separators", head + good_remarks + "abc\n" + tamil + "k, g\n" + letters,
       "line 12: fewer separators than cells",
       [](const MTX& m) {
         EXPECT_EQ(m.replacement[0][0], "abc");
         EXPECT_EQ(m.matrix[0][1], "g");
         EXPECT_EQ(m.matrix[0][2], "");
         EXPECT_EQ(m.matrix[1][0], "a");
       }},
      {"over-long cell", head + good_remarks + tamil + std::string(60, 'k') + ",\n" + letters,
       "line 13: a letter cell longer than 49 bytes",
       [](const MTX& m) { EXPECT_EQ(m.matrix[0][0], std::string(49, 'k')); }},
      {"over-long line", head + good_remarks + tamil + std::string(3000, 'k') + "\n" + letters,
       "line 13: longer than 2998 bytes",
       [](const MTX& m) { EXPECT_EQ(m.matrix[0][0], std::string(49, 'k')); }},
      {"too many replacement lines", head + good_remarks + Repeat("p, q, \n", 103) + tamil + letters,
       "line 112: more than 100 replacement lines",
       [](const MTX& m) {
         EXPECT_EQ(m.replacement[99][1], "q");
         EXPECT_EQ(m.matrix[24][1], "b");
       }},
      {"too many letter lines", head + good_remarks + tamil + Repeat(letter_line, 27) + "# --- End of File\n",
       "line 38: more than 25 letter-matrix lines",
       [](const MTX& m) { EXPECT_EQ(m.matrix[24][0], "a"); }},
      {"zero bytes", head + good_remarks + tamil + std::string("k\0g, \n", 6) + letters,
       "line 13: zero bytes ignored",
       [](const MTX& m) { EXPECT_EQ(m.matrix[0][0], "kg"); }},
      {"indented end marker", head + good_remarks + tamil + letter_line + "  # --- End of File\n",
       "line 14: indented '# --- End of File' taken as the marker",
       [](const MTX& m) { EXPECT_EQ(m.matrix[1][0], ""); }},
      {"separator CR", "#\nQuorel Version : 8.0.1b\nN\nF\nU\nC\nE\n0,2,0,\r,\n" + good_remarks + tamil + letters,
       "line 8: a space or line break cannot be the separator",
       [](const MTX& m) { EXPECT_EQ(m.matrix[24][1], "b"); }},
      {"missing remarks marker", head + "# --- Replacement Matrix\n" + tamil + letters,
       "line 9: '# --- Remarks' is missing",
       [](const MTX& m) { EXPECT_EQ(m.matrix[0][1], "b"); }},
  };
  for (const Case& c : cases) {
    MTX m;
    const MtxReadReport report = m.Parse(c.content);
    bool reported = false;
    for (const std::string& p : report.problems) reported |= p.starts_with(c.problem);
    EXPECT_TRUE(reported) << c.what << ": " << ::testing::PrintToString(report.problems);
    if (c.check) c.check(m);
    // Whatever was read can be saved and reads back the same.
    Result<std::string> again = m.Serialize();
    ASSERT_TRUE(again.ok()) << c.what << ": " << again.error().message;
  }
}

TEST(MtxReplacements, LongestMatchWinsWithinTheWindow) {
  MTX m;
  m.replacement[0] = {"ab", "X"};
  m.replacement[1] = {"abc", "Y"};
  m.replacement[2] = {"<", "LT"};
  m.replacement[3] = {"ab", "not reached: row 0 has the same text"};
  m.replacement[4] = {"", "end of the searched rows"};
  m.replacement[5] = {"d", "not reached: behind an empty row"};
  struct Case {
    int maxLength;
    bool keepTags;
    std::string in, out;
  };
  const Case cases[] = {
      {3, false, "abcd", "Yd"},
      {2, false, "abcd", "Xcd"},
      {0, false, "abcd", "abcd"},
      {3, false, "xab", "xX"},  // a match cut short by the end of the line
      {3, true, "<ab>ab", "<ab>X"},
      {3, false, "<ab>ab", "LTX>X"},
      {3, true, "ab<ab", "X<ab"},  // an unclosed tag runs to the end of the line
  };
  for (const Case& c : cases) {
    m.maxReplaceLength = c.maxLength;
    std::string text = c.in;
    m.ApplyReplacements(text, c.keepTags);
    EXPECT_EQ(text, c.out) << c.in << " with window " << c.maxLength;
  }
}

TEST(MtxCells, FindCellTakesTheLongestThenTheFirst) {
  MTX m;
  m.matrix[1][0] = "\xB8";
  m.matrix[1][1] = "\xB8\xA1";
  m.matrix[2][5] = "\xB9\xA1";
  m.matrix[3][0] = "\xB9\xA1";  // the same text later in row order
  m.matrix[0][12] = "";
  struct Case {
    std::string text;
    CellMatch expected;
  };
  const Case cases[] = {
      {"\xB8\xA1z", {2, 1, 1}}, {"\xB8z", {1, 1, 0}}, {"\xB9\xA1", {2, 2, 5}},
      {"\xB9", {0, 0, 0}},      {"", {0, 0, 0}},      {"z", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const CellMatch found = m.FindCell(c.text);
    EXPECT_EQ(found.length, c.expected.length) << c.text;
    if (c.expected.length > 0) {
      EXPECT_EQ(found.row, c.expected.row);
      EXPECT_EQ(found.column, c.expected.column);
    }
  }
  EXPECT_EQ(m.CellText(1, 1), "\xB8\xA1");
  EXPECT_EQ(m.CellText(25, 0), "");
  EXPECT_EQ(m.CellText(0, -1), "");
}

}  // namespace
}  // namespace tavel
