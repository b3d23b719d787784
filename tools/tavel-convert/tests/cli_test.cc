/*
 * Tests tavel-convert end to end through RunTavelConvert against a temporary home folder holding a
 * few small matrices. Each test writes source files under a fresh random root and calls the
 * command with output and error captured in temporary files. It then compares the exit code, the
 * output bytes or written files, and the text on standard error. The cases cover usage errors,
 * detection, each way of naming an encoding, targets and in-place runs, failures, reporting of
 * lost characters, --list, and runs over many files.
 */
#include "tools/tavel-convert/cli.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "panel/converter/tests/test_util.h"
#include "tavel/cp1252.h"

namespace tavel::cli {
namespace {

using namespace testing_util;

// Rewinds first because the command's writes leave the position at the end, then reads until fread
// returns 0.
std::string Drain(std::FILE* f) {
  std::string text;
  std::rewind(f);
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  return text;
}

class TavelConvertTest : public ::testing::Test {
 protected:
  TavelConvertTest() {
    // A random suffix keeps separate runs from sharing a folder; the destructor removes the whole
    // tree, ignoring errors.
    root = fs::temp_directory_path() / ("tavel-convert-" + std::to_string(std::random_device{}()));
    home = root / "home";
    fs::create_directories(home);
    // extra.mtx is reachable only through the home folder's list; Kanian and Lippi get no matrix,
    // so tests can see them reported unavailable.
    WriteMatrix(home / "tscii17_tamil.mtx", "TSCII 1.7 Tamil", "\xB8", "\xB8\xA1");
    WriteMatrix(home / "TAB_Tamil.mtx", "TAB Tamil", "\xE8", "\xE8\xA3");
    WriteMatrix(home / "Unicode_s.mtx", "Unicode_Tamil", "\x95", "\x95\xBE");
    WriteMatrix(home / "extra.mtx", "My Own Encoding", "k", "kA");
    WriteMatrix(home / "TAM_Tamil.mtx", "TAM Tamil", "\xE8", "\xE8\xA3");
  }
  ~TavelConvertTest() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  struct Run {
    int code;
    std::string out, err;
  };
  // Both streams are flushed before draining, and closing them deletes the temporary files.
  Run Call(std::vector<std::string> args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Run r;
    r.code = RunTavelConvert(args, home, out, err);
    std::fflush(out);
    std::fflush(err);
    r.out = Drain(out);
    r.err = Drain(err);
    std::fclose(out);
    std::fclose(err);
    return r;
  }
  std::string File(const char* name) const { return (root / name).string(); }

  fs::path root, home;
};

TEST_F(TavelConvertTest, BadUsageIsExitTwo) {
  WriteBytes(File("in.txt"), "\xB8\xA1\n");
  // The cases cover: no arguments, no --to, --to without a value, no source, unknown target and
  // source names, --in-place with --out-dir, --recursive for one file, zero jobs, three files
  // without a many-file option, an unknown option, and --detect alone or with --to.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {File("in.txt")},
      {"--to"},
      {"--to", "TAB"},
      {"--to", "nonesuch", File("in.txt")},
      {"--from", "nonesuch", "--to", "TAB", File("in.txt")},
      {"--to", "TAB", "--in-place", "--out-dir", File("out"), File("in.txt")},
      {"--to", "TAB", "--recursive", File("in.txt")},
      {"--to", "TAB", "--jobs", "0", "--in-place", File("in.txt")},
      {"--to", "TAB", File("a"), File("b"), File("c")},
      {"--bogus"},
      {"--detect"},
      {"--detect", "--to", "TAB", File("in.txt")},
  };
  for (const auto& args : cases) {
    const Run r = Call(args);
    EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
    // Every usage error must also say what was wrong, prefixed with the program name.
    EXPECT_NE(r.err.find("tavel-convert: "), std::string::npos) << ::testing::PrintToString(args);
  }
  const Run help = Call({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: tavel-convert"));
}

TEST_F(TavelConvertTest, DetectPrintsIdentifierAndName) {
  WriteBytes(File("tscii.txt"), "\xB8\xA1 \xBA\xA2\n");
  WriteBytes(File("tscii16.txt"), "\xB8\xA1 \xAD\n");
  WriteBytes(File("utf8.txt"), "\xE0\xAE\x95\xE0\xAE\xBE\n");
  // This file holds the bytes of tscii.txt written as their Windows-1252 characters in UTF-8, so
  // it is detected as TSCII with that note.
  WriteBytes(File("mojibake.txt"), BytesToCp1252Utf8("\xB8\xA1 \xBA\xA2\n"));
  WriteBytes(File("ascii.txt"), "hello\n");
  const Run r = Call({"--detect", File("tscii.txt"), File("tscii16.txt"), File("utf8.txt"), File("mojibake.txt"),
                      File("ascii.txt"), File("missing.txt")});
  EXPECT_EQ(r.code, 1);  // one file could not be read
  // Every readable file is still printed, in order; the missing one only adds an error line,
  // worded by detection rather than the converter.
  EXPECT_EQ(r.out, File("tscii.txt") + ": 49202 TSCII\n" +                                  //
                       File("tscii16.txt") + ": 49215 TSCII 1.6\n" +                        //
                       File("utf8.txt") + ": 49206 Unicode (UTF-8)\n" +                     //
                       File("mojibake.txt") + ": 49202 TSCII (Windows-1252 characters in UTF-8)\n" +
                       File("ascii.txt") + ": 49201 Tavel\n");
  EXPECT_EQ(r.err, "tavel-convert: File " + File("missing.txt") + " cannot be opened ! (No such file or directory)\n");
}

TEST_F(TavelConvertTest, ConvertsByEveryKindOfEncodingName) {
  WriteBytes(File("in.txt"), "\xB8\xA1 \xB8\n");
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // Encodings are named by identifier, by short name in any case, by a matrix's encoding name,
  // file name and stem (also in the --opt=value forms), and by Unicode Tamil matching an
  // underscored name. The UTF-16 case gives its length because the bytes hold NULs; they start
  // with a byte-order mark and end the line in CR LF.
  const Case cases[] = {
      {{"--from", "49202", "--to", "tab", File("in.txt")}, "\xE8\xA3 \xE8\n"},
      {{"--from", "TSCII", "--to", "My Own Encoding", File("in.txt")}, "kA k\n"},
      {{"--from=tscii17_tamil.mtx", "--to=extra", File("in.txt")}, "kA k\n"},
      {{"--to", "49304", "--utf8", File("in.txt")}, "\xE0\xAE\x95\xE0\xAE\xBE \xE0\xAE\x95\n"},
      {{"--to", "Unicode Tamil", "--utf8", File("in.txt")}, "\xE0\xAE\x95\xE0\xAE\xBE \xE0\xAE\x95\n"},
      {{"--to", "Unicode", File("in.txt")}, "\xE0\xAE\x95\xE0\xAE\xBE \xE0\xAE\x95\n"},
      {{"--to", "Unicode", "--utf16", File("in.txt")},
       std::string("\xFF\xFE\x95\x0B\xBE\x0B \x00\x95\x0B\x0D\x00\x0A\x00", 14)},
      {{"--to", "TAM", File("in.txt")}, "\xE8\xA3 \xE8\n"},
  };
  for (const Case& c : cases) {
    const Run r = Call(c.args);
    EXPECT_EQ(r.code, 0) << ::testing::PrintToString(c.args) << r.err;
    EXPECT_EQ(r.out, c.out) << ::testing::PrintToString(c.args);
  }
  // With the source's encoding detected, the detection is reported.
  const Run r = Call({"--to", "TAB", File("in.txt")});
  EXPECT_NE(r.err.find("source encoding detected as TSCII (49202)"), std::string::npos) << r.err;
}

TEST_F(TavelConvertTest, WritesTargetsAndConvertsInPlace) {
  WriteBytes(File("in.htm"), "<kA>kA\n");
  Run r = Call({"--from", "extra", "--to", "TSCII", File("in.htm"), File("out.htm")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadBytes(File("out.htm")), "<\xB8\xA1>\xB8\xA1\n");
  // With --keep-html the tag stays as written, while the run without it converted the tag too; the
  // in-place run leaves no in.htm_dst beside the source.
  r = Call({"--from", "extra", "--to", "TSCII", "--keep-html", "--in-place", File("in.htm")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadBytes(File("in.htm")), "<kA>\xB8\xA1\n");
  EXPECT_FALSE(fs::exists(File("in.htm_dst")));

  // 8-bit text that went through a Windows-1252 program comes back as bytes.
  WriteBytes(File("moji.txt"), BytesToCp1252Utf8("\xB8\xA1\n"));
  // Even with --from given, the Windows-1252 form is read back to the original bytes.
  r = Call({"--from", "TSCII", "--to", "extra", File("moji.txt")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "kA\n");
}

TEST_F(TavelConvertTest, FailuresAreExitOne) {
  WriteBytes(File("in.txt"), "\xB8\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The same encoding in a one-file run is a failure, not a skip. A missing file is worded by the
  // converter with --from and by detection without it. The last two expect the exact unavailable
  // messages, Lippi's with its unshipped note.
  const Case cases[] = {
      {{"--from", "TSCII", "--to", "tscii17_tamil", File("in.txt")},
       "tavel-convert: Source and Destination files are of the same encoding.  No conversion neccessary !\n"},
      {{"--from", "TSCII", "--to", "TAB", File("none.txt")},
       "tavel-convert: Error opening source file : " + File("none.txt") + ": No such file or directory\n"},
      {{"--to", "TAB", File("none.txt")},
       "tavel-convert: File " + File("none.txt") + " cannot be opened ! (No such file or directory)\n"},
      {{"--from", "Kanian", "--to", "TAB", File("in.txt")},
       "tavel-convert: Kanian (49217) is unavailable: " + (home / "kanian.mtx").string() +
           ": No such file or directory\n"},
      {{"--from", "TSCII", "--to", "Lippi", File("in.txt")},
       "tavel-convert: Lippi (49216) is unavailable: " + (home / "Lippi_Tamil.mtx").string() +
           ": No such file or directory; no Lippi matrix is shipped: the suite has no character table of that "
           "encoding\n"},
  };
  for (const Case& c : cases) {
    const Run r = Call(c.args);
    EXPECT_EQ(r.code, 1) << ::testing::PrintToString(c.args);
    EXPECT_EQ(r.err, c.err) << ::testing::PrintToString(c.args);
  }
}

// What a user sees for the cases that went wrong silently before: every character the target
// cannot hold is counted with the place of the first, tags keep their 8-bit bytes, TAM is
// told from TAB (or the user is asked), UTF-16 becomes UTF-8.
TEST_F(TavelConvertTest, ResultsAreHonest) {
  // The two ? in the first expected output show that quotes.txt holds two characters TSCII cannot
  // hold.
  WriteBytes(File("quotes.txt"), "\xE0\xAE\x95 \xE2\x80\x9Cx\xE2\x80\x9D \xE0\xAF\xA7\n\xE2\x80\xA6 \xE0\xAE\x99\n");
  WriteBytes(File("tags.htm"), "<a title=\"caf\xE9 \xB8\">\xB8\xA1</a> 5 < 6\n");
  WriteBytes(File("tam.txt"), "\xE8\xA3 \x41 \x82\n");
  WriteBytes(File("tabtam.txt"), "\xE8\xA3 \xE8\xA4 \xE8\xA2\n\xE8\xA3 \x41 \x82\n");
  WriteBytes(File("u16.txt"), std::string("\xFF\xFE\x95\x0B\xBE\x0B\x0D\x00\x0A\x00", 10));
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out, err;  // err: a part of standard error
  };
  // err is matched as a part, so an empty one always matches. The cases check: lost characters
  // give exit 3 with their count and first place; --strict writes nothing and still exits 3;
  // --keep-html passes tag bytes through, re-encoded as UTF-8 for Unicode; TAM is detected alone;
  // TAB-or-TAM text fails asking for --from; UTF-16 becomes UTF-8 keeping CR LF; and UTF-16 to
  // --utf16 is the same encoding, so it fails.
  const Case cases[] = {
      {{"--to", "TSCII", File("quotes.txt")}, 3, "\xB8 \x93x\x94 ?\n\x85 ?\n",
       File("quotes.txt") + " : 2 characters could not be converted (the first at line 1, column 7)"},
      {{"--to", "TSCII", "--strict", File("quotes.txt")}, 3, "", "; nothing written"},
      {{"--from", "TSCII", "--to", "Unicode", "--keep-html", File("tags.htm")}, 0,
       "<a title=\"caf\xC3\xA9 \xC2\xB8\">\xE0\xAE\x95\xE0\xAE\xBE</a> 5 < 6\n", ""},
      {{"--from", "TSCII", "--to", "TAB", "--keep-html", File("tags.htm")}, 0,
       "<a title=\"caf\xE9 \xB8\">\xE8\xA3</a> 5 < 6\n", ""},
      {{"--to", "TSCII", File("tam.txt")}, 0, "\xB8\xA1 \x41 \x82\n", "source encoding detected as TAM (49204)"},
      {{"--to", "TSCII", File("tabtam.txt")}, 1, "", "cannot tell TAB from TAM; give the encoding with --from TAB or --from TAM"},
      {{"--to", "Unicode", File("u16.txt")}, 0, "\xE0\xAE\x95\xE0\xAE\xBE\r\n", ""},
      {{"--to", "Unicode", "--utf16", File("u16.txt")}, 1, "", "No conversion neccessary"},
  };
  for (const Case& c : cases) {
    const Run r = Call(c.args);
    EXPECT_EQ(r.code, c.code) << ::testing::PrintToString(c.args) << r.err;
    EXPECT_EQ(r.out, c.out) << ::testing::PrintToString(c.args);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << ::testing::PrintToString(c.args) << r.err;
  }
}

TEST_F(TavelConvertTest, ListSaysWhatIsUnavailableAndWhy) {
  const Run r = Call({"--list"});
  EXPECT_EQ(r.code, 0);
  // Lines follow List's number and padded-name layout; Lippi has no matrix in home and is marked
  // unavailable with its reason, while TAM's line ends with no note.
  EXPECT_NE(r.out.find("49200  Romainsed (Romanised)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("49216  Lippi                  Lippi_Tamil.mtx  unavailable: " + (home / "Lippi_Tamil.mtx").string() +
                       ": No such file or directory; no Lippi matrix is shipped"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("49204  TAM                    TAM_Tamil.mtx\n"), std::string::npos) << r.out;
}

// Folders and many files in one run: the tree is kept under --out-dir, in place replaces
// each file, what cannot be converted is named with its reason, and a summary ends the run.
TEST_F(TavelConvertTest, ManyFilesInOneRun) {
  fs::create_directories(root / "site" / "sub");
  WriteBytes(root / "site" / "a.txt", "\xB8\xA1\n");
  WriteBytes(root / "site" / "sub" / "b.txt", "\xB8\n");
  WriteBytes(root / "site" / "sub" / "u.txt", "\xE0\xAE\x95\n");  // Unicode already
  WriteBytes(root / "site" / "sub" / "q.txt", "x \xA1\n");           // a vowel sign alone
  WriteBytes(File("loose.txt"), "\xB8\n");

  // Converts from TSCII to Unicode, a folder and a loose file on three workers; the tree below
  // site is rebuilt under out.
  Run r = Call({"--from", "TSCII", "--to", "Unicode", "--out-dir", File("out"), "--recursive", "--jobs", "3",
                File("site"), File("loose.txt")});
  // Exit 3 comes from q.txt, whose unconvertible character becomes U+FFFD while nothing failed.
  EXPECT_EQ(r.code, 3) << r.err;
  EXPECT_EQ(ReadBytes(root / "out" / "a.txt"), "\xE0\xAE\x95\xE0\xAE\xBE\n");
  EXPECT_EQ(ReadBytes(root / "out" / "sub" / "b.txt"), "\xE0\xAE\x95\n");
  EXPECT_EQ(ReadBytes(root / "out" / "loose.txt"), "\xE0\xAE\x95\n");
  EXPECT_EQ(ReadBytes(root / "out" / "sub" / "q.txt"), "x \xEF\xBF\xBD\n");
  // u.txt is converted too: --from TSCII is forced, so it is not seen as already Unicode, and five
  // files are counted.
  EXPECT_TRUE(fs::exists(root / "out" / "sub" / "u.txt"));
  EXPECT_NE(r.err.find("tavel-convert: 5 converted, 0 skipped, 0 failed; 1 character could not be converted\n"),
            std::string::npos)
      << r.err;

  // An in-place run with detection: the folder without --recursive is skipped, u.txt is already
  // Unicode and skipped, a.txt (still TSCII, as the first run wrote to out) is converted, and the
  // missing file fails.
  r = Call({"--to", "Unicode", "--in-place", File("site"), File("site/sub/u.txt"), File("site/a.txt"),
            File("nothing.txt")});
  // One failure that is not a --strict refusal makes the exit 1.
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(ReadBytes(root / "site" / "a.txt"), "\xE0\xAE\x95\xE0\xAE\xBE\n");
  EXPECT_EQ(ReadBytes(root / "site" / "sub" / "u.txt"), "\xE0\xAE\x95\n");
  EXPECT_NE(r.err.find("skipped: " + File("site") + ": is a folder (convert its files with --recursive)"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("skipped: " + File("site/sub/u.txt") + ": already Unicode (49206) (UTF-8)"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(File("nothing.txt") + ": No such file or directory"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("tavel-convert: 1 converted, 2 skipped, 1 failed; 0 characters could not be converted\n"),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace tavel::cli
