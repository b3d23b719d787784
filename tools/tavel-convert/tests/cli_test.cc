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
    root = fs::temp_directory_path() / ("tavel-convert-" + std::to_string(std::random_device{}()));
    home = root / "home";
    fs::create_directories(home);
    WriteMatrix(home / "tscii17_tamil.mtx", "TSCII 1.7 Tamil", "\xB8", "\xB8\xA1");
    WriteMatrix(home / "TAB_Tamil.mtx", "TAB Tamil", "\xE8", "\xE8\xA3");
    WriteMatrix(home / "Unicode_s.mtx", "Unicode_Tamil", "\x95", "\x95\xBE");
    WriteMatrix(home / "extra.mtx", "My Own Encoding", "k", "kA");
  }
  ~TavelConvertTest() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  struct Run {
    int code;
    std::string out, err;
  };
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
  const std::vector<std::vector<std::string>> cases = {
      {},
      {File("in.txt")},
      {"--to"},
      {"--to", "TAB"},
      {"--to", "nonesuch", File("in.txt")},
      {"--from", "nonesuch", "--to", "TAB", File("in.txt")},
      {"--to", "TAB", "--in-place", File("in.txt"), File("out.txt")},
      {"--to", "TAB", File("a"), File("b"), File("c")},
      {"--bogus"},
      {"--detect"},
      {"--detect", "--to", "TAB", File("in.txt")},
  };
  for (const auto& args : cases) {
    const Run r = Call(args);
    EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
    EXPECT_NE(r.err.find("tavel-convert: "), std::string::npos) << ::testing::PrintToString(args);
  }
  const Run help = Call({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("Usage: tavel-convert", 0), 0u);
}

TEST_F(TavelConvertTest, DetectPrintsIdentifierAndName) {
  WriteBytes(File("tscii.txt"), "\xB8\xA1 \xBA\xA2\n");
  WriteBytes(File("tscii16.txt"), "\xB8\xA1 \xAD\n");
  WriteBytes(File("utf8.txt"), "\xE0\xAE\x95\xE0\xAE\xBE\n");
  WriteBytes(File("mojibake.txt"), BytesToCp1252Utf8("\xB8\xA1 \xBA\xA2\n"));
  WriteBytes(File("ascii.txt"), "hello\n");
  const Run r = Call({"--detect", File("tscii.txt"), File("tscii16.txt"), File("utf8.txt"), File("mojibake.txt"),
                      File("ascii.txt"), File("missing.txt")});
  EXPECT_EQ(r.code, 1);  // one file could not be read
  EXPECT_EQ(r.out, File("tscii.txt") + ": 49202 TSCII\n" +                                  //
                       File("tscii16.txt") + ": 49215 TSCII 1.6\n" +                        //
                       File("utf8.txt") + ": 49206 Unicode (UTF-8)\n" +                     //
                       File("mojibake.txt") + ": 49202 TSCII (Windows-1252 characters in UTF-8)\n" +
                       File("ascii.txt") + ": 49201 Tavel\n");
  EXPECT_EQ(r.err, "tavel-convert: File " + File("missing.txt") + " cannot be opened !\n");
}

TEST_F(TavelConvertTest, ConvertsByEveryKindOfEncodingName) {
  WriteBytes(File("in.txt"), "\xB8\xA1 \xB8\n");
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"--from", "49202", "--to", "tab", File("in.txt")}, "\xE8\xA3 \xE8\n"},
      {{"--from", "TSCII", "--to", "My Own Encoding", File("in.txt")}, "kA k\n"},
      {{"--from=tscii17_tamil.mtx", "--to=extra", File("in.txt")}, "kA k\n"},
      {{"--to", "49304", "--utf8", File("in.txt")}, "\xE0\xAE\x95\xE0\xAE\xBE \xE0\xAE\x95\n"},
      {{"--to", "Unicode Tamil", "--utf8", File("in.txt")}, "\xE0\xAE\x95\xE0\xAE\xBE \xE0\xAE\x95\n"},
      {{"--to", "Unicode", File("in.txt")},
       std::string("\xFF\xFE\x95\x0B\xBE\x0B \x00\x95\x0B\x0D\x00\x0A\x00", 14)},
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
  r = Call({"--from", "extra", "--to", "TSCII", "--keep-html", "--in-place", File("in.htm")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadBytes(File("in.htm")), "<kA>\xB8\xA1\n");
  EXPECT_FALSE(fs::exists(File("in.htm_dst")));

  // 8-bit text that went through a Windows-1252 program comes back as bytes.
  WriteBytes(File("moji.txt"), BytesToCp1252Utf8("\xB8\xA1\n"));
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
  const Case cases[] = {
      {{"--from", "TSCII", "--to", "tscii17_tamil", File("in.txt")},
       "tavel-convert: Source and Destination files are of the same encoding.  No conversion neccessary !\n"},
      {{"--from", "TSCII", "--to", "TAB", File("none.txt")},
       "tavel-convert: Error opening source file : " + File("none.txt") + "\n"},
      {{"--to", "TAB", File("none.txt")}, "tavel-convert: File " + File("none.txt") + " cannot be opened !\n"},
      {{"--from", "Kanian", "--to", "TAB", File("in.txt")},
       "tavel-convert: Cannot Open Source MTX : kanian.mtx\n"},
      {{"--from", "TSCII", "--to", "romanised", File("in.txt")},
       "tavel-convert: Cannot Open Target MTX : roman.mtx\n"},
  };
  for (const Case& c : cases) {
    const Run r = Call(c.args);
    EXPECT_EQ(r.code, 1) << ::testing::PrintToString(c.args);
    EXPECT_EQ(r.err, c.err) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace tavel::cli
