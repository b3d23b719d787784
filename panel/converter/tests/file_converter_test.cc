/*
 * Tests TextFileConverter end to end in scratch folders. ConvertFileTest writes four tiny matrices
 * into a home folder; each test builds a converter from two of them, writes a source into a work
 * folder, and checks the output bytes, the result flags and messages, and which files are left
 * afterwards. Further tests cover SelectMatrixForEncoding, ResolveMatrix, ShowDetectedEncoding and
 * CheckConvertRequest. A file-size limit makes writes fail part way through, to show that no text
 * is lost.
 */
#include "panel/converter/file_converter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <random>

#include "matrix/convert.h"
#include "matrix/mtx.h"
#include "panel/converter/testing/converter_testing.h"
#include "tavel/cp1252.h"

namespace tavel {
namespace {

using enum ConverterId;

using namespace testing_util;

// Three small encodings: a romanisation, an 8-bit one and one-byte Unicode.
class ConvertFileTest : public ::testing::Test {
 protected:
  // Each matrix pairs a short form with a long one; the tests show "k" becoming "\xB8" and "kA"
  // becoming "\xB8\xA1". Bamini_Tamil.mtx holds the same forms as eight.mtx under a Bamini name,
  // for the comma-fix test.
  void SetUp() override {
    WriteMatrix(home / "roman_fx.mtx", "Fixture Roman", "k", "kA");
    WriteMatrix(home / "eight.mtx", "Eight Tamil", "\xB8", "\xB8\xA1");
    WriteMatrix(home / "Bamini_Tamil.mtx", "Bamini Tamil", "\xB8", "\xB8\xA1");
    WriteMatrix(home / "Unicode_s.mtx", "Unicode_Tamil", "\x95", "\x95\xBE");
  }
  // The converter is given full paths, so ResolveMatrix takes them as they are. A missing matrix
  // is therefore reported under the home path.
  TextFileConverter Converter(const char* from, const char* to) {
    TextFileConverter c(home.path());
    c.sourceMatrix = (home / from).string();
    c.targetMatrix = (home / to).string();
    return c;
  }

  ScratchDir home;
  ScratchDir work;
};

// Both the CR LF and the LF line ends of the source survive, and the last line converts without
// one. keepTags only decides whether "<k>" is converted. A fresh converter per case means nothing
// prepared carries over between cases.
TEST_F(ConvertFileTest, ConvertsEveryLineIntoTheTarget) {
  WriteBytes(work / "in.htm", "k kA\r\n<k>k\nk");
  struct Case {
    bool keepTags;
    std::string expected;
  };
  const Case cases[] = {
      {true, "\xB8 \xB8\xA1\r\n<k>\xB8\n\xB8"},
      {false, "\xB8 \xB8\xA1\r\n<\xB8>\xB8\n\xB8"},
  };
  for (const Case& c : cases) {
    TextFileConverter conv = Converter("roman_fx.mtx", "eight.mtx");
    ConversionOptions options;
    options.keepTags = c.keepTags;
    const ConversionResult r = conv.ConvertFile(work / "in.htm", work / "out.htm", options);
    ASSERT_TRUE(r.lastResult) << (r.messages.empty() ? "" : r.messages[0]);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(r.status, "Conversion Done !");
    EXPECT_TRUE(conv.lastResult);
    EXPECT_FALSE(r.targetIsUnicode || r.sourceWasUnicode || r.commaFix);
    // Hex compares the bytes as text, so a mismatch shows which byte differs.
    EXPECT_EQ(Hex(ReadBytes(work / "out.htm")), Hex(c.expected)) << "keepTags " << c.keepTags;
  }
  // Nothing but the target is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 2);
}

TEST_F(ConvertFileTest, UnicodeTargetIsUtf8OrUtf16OnRequest) {
  WriteBytes(work / "in.txt", "k\nkA\r\nx");
  TextFileConverter conv = Converter("roman_fx.mtx", "Unicode_s.mtx");
  // The same converter converts twice with the same matrices; the second run differs only in
  // utf16Target.
  ConversionResult r = conv.ConvertFile(work / "in.txt", work / "out8.txt");
  ASSERT_TRUE(r.lastResult);
  EXPECT_TRUE(r.targetIsUnicode);
  EXPECT_TRUE(conv.targetIsUnicode);
  // UTF-8 keeps the source's line ends.
  EXPECT_EQ(ReadBytes(work / "out8.txt"), "\xE0\xAE\x95\n\xE0\xAE\x95\xE0\xAE\xBE\r\nx");

  ConversionOptions utf16;
  utf16.utf16Target = true;
  r = conv.ConvertFile(work / "in.txt", work / "out.txt", utf16);
  ASSERT_TRUE(r.lastResult);
  // After FF FE each unit is written low byte first. Both the LF and the CR LF of the source
  // become 0D 00 0A 00, and "x" becomes 78 00.
  EXPECT_EQ(Hex(ReadBytes(work / "out.txt")),
            "FF FE 95 0B 0D 00 0A 00 95 0B BE 0B 0D 00 0A 00 78 00");
}

// Past the point where the line converter compiles its machine, text goes many lines at a
// time; the result must still be what converting line by line gives, in both target forms.
TEST_F(ConvertFileTest, LargeFilesGiveWhatLineByLineConversionGives) {
  std::string text;
  // A fixed seed makes the text the same on every run.
  std::mt19937 random(7);
  const char* const pieces[] = {"k", "kA", " ", "<k", ">", "x", "\r\n", "\n"};
  while (text.size() < (1u << 20) + (1u << 19)) {
    // Pieces are at most two bytes long, so the size passes 800000 by at most two and lands in
    // this window exactly once; the 100000-byte run then carries it past the window for good.
    if (text.size() > 800000 && text.size() < 800010)
      text += std::string(100000, 'k');  // one long line
    text += pieces[random() % 8];
  }
  WriteBytes(work / "big.txt", text);
  MTX roman, to;
  ASSERT_TRUE(roman.Read(home / "roman_fx.mtx").ok());
  for (const char* target : {"eight.mtx", "Unicode_s.mtx"}) {
    ASSERT_TRUE(to.Read(home / target).ok());
    LineConverter lineByLine(roman, to);
    // compileAfter = SIZE_MAX stops this reference converter from ever compiling its machine, so
    // it truly converts one line at a time.
    lineByLine.SetMachinePolicy({.compileAfter = SIZE_MAX});
    const bool unicode = std::string(target) == "Unicode_s.mtx";
    std::string expected = unicode ? "\xFF\xFE" : "";
    for (size_t start = 0; start < text.size();) {
      const size_t lf = text.find('\n', start);
      const size_t end = lf == std::string::npos ? text.size() : lf + 1;
      const std::string line = lineByLine.ConvertLine(text.substr(start, end - start), false, false);
      if (unicode) {
        AppendLowBytesAsUnicode(line, expected);
      } else {
        expected += line;
      }
      start = end;
    }
    TextFileConverter conv = Converter("roman_fx.mtx", target);
    ConversionOptions options;
    // Tags are off because the "<k" pieces would otherwise open tags that run on to the next '>'.
    options.keepTags = false;
    options.utf16Target = true;
    ASSERT_TRUE(conv.ConvertFile(work / "big.txt", work / "out.txt", options).lastResult);
    // EXPECT_TRUE on == avoids printing megabytes of text when the comparison fails.
    EXPECT_TRUE(ReadBytes(work / "out.txt") == expected) << target;
  }
}

// Cancelled part-way: neither a partial target nor a changed source, in place or not.
TEST_F(ConvertFileTest, CancelLeavesTargetAndSourceAsTheyWere) {
  std::string text;
  // 400000 lines of five bytes make about 2 MB, enough for cancellation to be asked more than
  // once.
  for (int i = 0; i < 400000; ++i) text += "kA k\n";
  WriteBytes(work / "in.txt", text);
  WriteBytes(work / "out.txt", "old\n");
  for (const bool inPlace : {false, true}) {
    TextFileConverter conv = Converter("roman_fx.mtx", "eight.mtx");
    int asked = 0;
    ConversionOptions options;
    // The callback says yes on its second call, so the stop comes part way through. asked == 2
    // then shows that no question is asked after a yes.
    options.cancelled = [&asked] { return ++asked == 2; };
    // An empty target path means converting in place. out.txt must still hold "old\n" even then,
    // because it plays no part.
    const ConversionResult r = conv.ConvertFile(work / "in.txt", inPlace ? fs::path() : work / "out.txt", options);
    EXPECT_FALSE(r.lastResult) << inPlace;
    EXPECT_EQ(asked, 2) << "stops at the first yes";
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages.back(), kConversionCancelledMessage);
    EXPECT_TRUE(ReadBytes(work / "in.txt") == text) << inPlace;
    EXPECT_EQ(ReadBytes(work / "out.txt"), "old\n") << inPlace;
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(work.path())) ++files;
    EXPECT_EQ(files, 2u) << "no temporary file is left";
  }
}

// Tags pass unchanged in every output form; a '<' opens one only before a letter, '/', '!'
// or '?', and a tag may go on over a line end.
TEST_F(ConvertFileTest, KeptTagsPassUnchanged) {
  struct Case {
    const char* from;
    const char* to;
    std::string in, out;
  };
  // In the first case, '<' before a blank or a digit opens no tag, so the "k" between them is
  // converted. In the Unicode cases, 8-bit bytes inside a tag become the UTF-8 of their
  // Windows-1252 characters, and back again, while the same byte outside a tag is converted as a
  // letter.
  const Case cases[] = {
      {"roman_fx.mtx", "eight.mtx", "5 < 6 k <3\n", "5 < 6 \xB8 <3\n"},
      {"roman_fx.mtx", "eight.mtx", "<b title='kA\xE9'>kA</b><!-- k --><?k?>\n",
       "<b title='kA\xE9'>\xB8\xA1</b><!-- k --><?k?>\n"},
      {"roman_fx.mtx", "eight.mtx", "<a\nhref=k>k\n", "<a\nhref=k>\xB8\n"},
      // 8-bit bytes in a tag are the Windows-1252 characters they stand for.
      {"eight.mtx", "Unicode_s.mtx", "<p title=\"caf\xE9 \xB8\">\xB8\n",
       "<p title=\"caf\xC3\xA9 \xC2\xB8\">\xE0\xAE\x95\n"},
      {"Unicode_s.mtx", "eight.mtx", "<p title=\"caf\xC3\xA9\">\xE0\xAE\x95\n", "<p title=\"caf\xE9\">\xB8\n"},
  };
  for (const Case& c : cases) {
    WriteBytes(work / "in.htm", c.in);
    TextFileConverter conv = Converter(c.from, c.to);
    const ConversionResult r = conv.ConvertFile(work / "in.htm", work / "out.htm");
    ASSERT_TRUE(r.lastResult) << c.in << (r.messages.empty() ? "" : r.messages[0]);
    // A tag's contents, whatever bytes they hold, never count as unconverted.
    EXPECT_EQ(r.unconverted.count, 0u) << c.in;
    EXPECT_EQ(Hex(ReadBytes(work / "out.htm")), Hex(c.out)) << c.in;
  }
}

// What the target cannot hold is counted and reported with the place of the first; what it
// can hold (Windows-1252 punctuation where it spells no letter) comes through.
TEST_F(ConvertFileTest, UnconvertibleCharactersAreCountedAndPlaced) {
  WriteMatrix(home / "short.mtx", "Short Tamil", "\xB8", "");  // no kaa
  WriteMatrix(home / "other.mtx", "Other Tamil", "\xA9", "\xA9\xAA");  // ka where eight has ©
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    std::string in, out;
    Unconverted expected;
  };
  // Columns count characters, not bytes. In the first case, ka, blank, quote, x, quote, blank, ©,
  // blank brings the Tamil digit to column 9. An 8-bit target writes "?" for what it cannot hold,
  // and a Unicode target writes the replacement character.
  const Case cases[] = {
      {"punctuation into 8-bit; a Tamil digit and an unknown letter are not",
       "Unicode_s.mtx", "eight.mtx", "\xE0\xAE\x95 \xE2\x80\x9Cx\xE2\x80\x9D \xC2\xA9 \xE0\xAF\xA7 \xE0\xAE\x99\n",
       "\xB8 \x93x\x94 \xA9 ? ?\n", {2, 1, 9}},
      {"a character whose Windows-1252 byte is a letter of the target", "Unicode_s.mtx", "eight.mtx",
       "ok\n\xE0\xAE\x95 \xC2\xA1\n", "ok\n\xB8 ?\n", {1, 2, 3}},
      {"8-bit punctuation into Unicode; a stray sign and an unassigned byte are not",
       "eight.mtx", "Unicode_s.mtx", "\xB8 \x93q\x94 \xA1 \x81\n",
       "\xE0\xAE\x95 \xE2\x80\x9Cq\xE2\x80\x9D \xEF\xBF\xBD \xEF\xBF\xBD\n", {2, 1, 7}},
      {"8-bit punctuation on a byte the 8-bit target spells letters with", "eight.mtx", "other.mtx",
       "\xB8 \xA9 \x93\n", "\xA9 ? \x93\n", {1, 1, 3}},
      {"a letter the target cannot spell", "roman_fx.mtx", "short.mtx", "k\nk kA k\n", "\xB8\n\xB8 ? \xB8\n",
       {1, 2, 3}},
      {"zero bytes and ASCII pass", "roman_fx.mtx", "eight.mtx", std::string("k\0x\n", 4),
       std::string("\xB8\0x\n", 4), {0, 0, 0}},
  };
  for (const Case& c : cases) {
    WriteBytes(work / "in.txt", c.in);
    TextFileConverter conv = Converter(c.from, c.to);
    ConversionResult r = conv.ConvertFile(work / "in.txt", work / "out.txt");
    ASSERT_TRUE(r.lastResult) << c.what;
    EXPECT_EQ(Hex(ReadBytes(work / "out.txt")), Hex(c.out)) << c.what;
    EXPECT_EQ(r.unconverted.count, c.expected.count) << c.what;
    EXPECT_EQ(r.unconverted.line, c.expected.line) << c.what;
    EXPECT_EQ(r.unconverted.column, c.expected.column) << c.what;
    if (c.expected.count == 0) continue;
    ASSERT_FALSE(r.messages.empty()) << c.what;
    // The message is the source path, " : ", and then UnconvertedMessage.
    EXPECT_EQ(r.messages.back(), (work / "in.txt").string() + " : " + UnconvertedMessage(c.expected)) << c.what;

    // Strict: nothing is written and an existing target stays.
    WriteBytes(work / "out.txt", "old\n");
    ConversionOptions strict;
    strict.strict = true;
    r = conv.ConvertFile(work / "in.txt", work / "out.txt", strict);
    EXPECT_FALSE(r.lastResult) << c.what;
    EXPECT_EQ(r.unconverted.count, c.expected.count) << c.what;
    EXPECT_EQ(ReadBytes(work / "out.txt"), "old\n") << c.what;
    // A strict conversion to a stream also writes nothing: the stream's position is still 0
    // afterwards.
    std::FILE* stream = std::tmpfile();
    r = conv.ConvertToStream(work / "in.txt", stream, "standard output", strict);
    EXPECT_FALSE(r.lastResult) << c.what;
    EXPECT_EQ(std::ftell(stream), 0) << c.what;
    std::fclose(stream);
  }
  // A count of 1 uses the singular "character".
  EXPECT_EQ(UnconvertedMessage({1, 2, 3}), "1 character could not be converted (the first at line 2, column 3)");
}

TEST_F(ConvertFileTest, UnicodeSourcesInEveryForm) {
  struct Case {
    const char* what;
    std::string bytes;
    bool converts;
    TextForm form;
  };
  // The source matrix is Unicode in every case, so sourceWasUnicode is set even when the bytes are
  // neither UTF-8 nor UTF-16. In every form the byte-order mark is dropped and CR LF is kept.
  const Case cases[] = {
      {"UTF-16 LE", std::string("\xFF\xFE\x95\x0B\xBE\x0B\x0D\x00\x0A\x00\x95\x0B", 12), true, TextForm::kUtf16},
      {"UTF-16 BE", std::string("\xFE\xFF\x0B\x95\x0B\xBE\x00\x0D\x00\x0A\x0B\x95", 12), true, TextForm::kUtf16Be},
      {"UTF-16 LE without a mark", std::string("\x95\x0B\xBE\x0B\x0D\x00\x0A\x00\x95\x0B", 10), true,
       TextForm::kUtf16},
      {"UTF-16 BE without a mark", std::string("\x0B\x95\x0B\xBE\x00\x0D\x00\x0A\x0B\x95", 10), true,
       TextForm::kUtf16Be},
      {"UTF-8", "\xE0\xAE\x95\xE0\xAE\xBE\r\n\xE0\xAE\x95", true, TextForm::kUtf8},
      {"UTF-8 with BOM", "\xEF\xBB\xBF\xE0\xAE\x95\xE0\xAE\xBE\r\n\xE0\xAE\x95", true, TextForm::kUtf8},
      {"neither", std::string("\x95\xBE\r\n\x95", 5), false, TextForm::kBytes},
  };
  for (const Case& c : cases) {
    WriteBytes(work / "u.txt", c.bytes);
    // The old output is removed so that the refused case can show no target was created.
    fs::remove(work / "out.txt");
    TextFileConverter conv = Converter("Unicode_s.mtx", "eight.mtx");
    const ConversionResult r = conv.ConvertFile(work / "u.txt", work / "out.txt");
    EXPECT_TRUE(r.sourceWasUnicode) << c.what;
    if (c.converts) {
      ASSERT_TRUE(r.lastResult) << c.what;
      EXPECT_EQ(r.sourceForm, c.form) << c.what;
      EXPECT_EQ(Hex(ReadBytes(work / "out.txt")), Hex("\xB8\xA1\r\n\xB8")) << c.what;
    } else {
      EXPECT_FALSE(r.lastResult) << c.what;
      EXPECT_EQ(r.messages, std::vector<std::string>{NotUnicodeMessage(work / "u.txt")}) << c.what;
      EXPECT_FALSE(fs::exists(work / "out.txt")) << c.what;
    }
  }
}

// Unicode to Unicode changes only the form; the same form is nothing to do.
TEST_F(ConvertFileTest, Utf16BecomesUtf8) {
  const std::string text = "\xE0\xAE\x95 \xE2\x80\x9C\xF0\x9F\x98\x80\r\nx\r\n";  // a quote and an emoji
  WriteBytes(work / "u16.txt", std::string("\xFF\xFE\x95\x0B \0\x1C\x20\x3D\xD8\x00\xDE\r\0\n\0x\0\r\0\n\0", 22));
  TextFileConverter conv = Converter("Unicode_s.mtx", "Unicode_s.mtx");
  // The UTF-16 surrogate pair becomes one four-byte UTF-8 character, and UTF-8 output keeps the
  // source's CR LF.
  ConversionResult r = conv.ConvertFile(work / "u16.txt", work / "u8.txt");
  ASSERT_TRUE(r.lastResult) << (r.messages.empty() ? "" : r.messages[0]);
  EXPECT_EQ(Hex(ReadBytes(work / "u8.txt")), Hex(text));

  ConversionOptions utf16;
  utf16.utf16Target = true;
  // Converting back with utf16Target reproduces the original file byte for byte, mark included.
  r = conv.ConvertFile(work / "u8.txt", work / "back.txt", utf16);
  ASSERT_TRUE(r.lastResult);
  EXPECT_EQ(Hex(ReadBytes(work / "back.txt")), Hex(ReadBytes(work / "u16.txt")));

  // UTF-8 to UTF-8 with the same matrix is refused as sameEncoding, and no file is made.
  r = conv.ConvertFile(work / "u8.txt", work / "same.txt");
  EXPECT_FALSE(r.lastResult);
  EXPECT_TRUE(r.sameEncoding);
  EXPECT_FALSE(fs::exists(work / "same.txt"));
}

TEST_F(ConvertFileTest, Windows1252AccidentsAreReadBackAsBytes) {
  // TSCII-like bytes of the "eight" encoding, saved by a Unicode program as Windows-1252.
  const std::string eight = "\xB8\xA1 \xB8\n\xB8\xA1\n";
  WriteBytes(work / "m.txt", BytesToCp1252Utf8(eight));
  TextFileConverter conv = Converter("eight.mtx", "roman_fx.mtx");
  ConversionOptions options;
  options.recogniseCp1252Utf8 = true;
  // The file is read back as its bytes only because recogniseCp1252Utf8 is set, and sourceForm
  // reports that reading.
  const ConversionResult r = conv.ConvertFile(work / "m.txt", work / "out.txt", options);
  ASSERT_TRUE(r.lastResult);
  EXPECT_EQ(r.sourceForm, TextForm::kCp1252Utf8);
  EXPECT_EQ(ReadBytes(work / "out.txt"), "kA k\nkA\n");
}

TEST_F(ConvertFileTest, CommaFixFollowsABaminiSource) {
  WriteBytes(work / "in.txt", "\xB8>x\n");
  TextFileConverter conv = Converter("Bamini_Tamil.mtx", "roman_fx.mtx");
  const ConversionResult r = conv.ConvertFile(work / "in.txt", work / "out.txt");
  ASSERT_TRUE(r.lastResult);
  EXPECT_TRUE(r.commaFix);
  // After a Bamini source, the '>' comes out as ',' and commaFix reports it.
  EXPECT_EQ(ReadBytes(work / "out.txt"), "k,x\n");
}

TEST_F(ConvertFileTest, InPlaceReplacesTheSourceAndKeepsItsPermissions) {
  WriteBytes(work / "doc.txt", "kA k\n");
  // Names an in-place conversion might once have written to are no concern of it.
  WriteBytes(work / "doc.txt_dst", "keep me\n");
  fs::create_symlink(work / "doc.txt_dst", work / "doc.txt.tmp1");
  fs::permissions(work / "doc.txt",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  TextFileConverter conv = Converter("roman_fx.mtx", "eight.mtx");
  const ConversionResult r = conv.ConvertFile(work / "doc.txt", "");
  ASSERT_TRUE(r.lastResult);
  EXPECT_EQ(ReadBytes(work / "doc.txt"), "\xB8\xA1 \xB8\n");
  EXPECT_EQ(ReadBytes(work / "doc.txt_dst"), "keep me\n");
  // The three entries are doc.txt, doc.txt_dst and the link. The link is neither followed nor
  // removed, and no temporary file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 3);
  // The source's permissions carry over to the file that replaces it.
  EXPECT_EQ(fs::status(work / "doc.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ConvertFileTest, FailuresWriteNothing) {
  WriteBytes(work / "in.txt", "k\n");
  WriteBytes(work / "bad.txt", "\x95\xBE\n");
  WriteBytes(work / "old.txt", "old content\n");
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    fs::path source, target;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"both matrices missing",
       "nope1.mtx",
       "nope2.mtx",
       work / "in.txt",
       work / "old.txt",
       {"Cannot Open Source MTX : " + (home / "nope1.mtx").string() + ": No such file or directory",
        "Cannot Open Target MTX : " + (home / "nope2.mtx").string() + ": No such file or directory"}},
      {"source missing",
       "roman_fx.mtx",
       "eight.mtx",
       work / "none.txt",
       work / "old.txt",
       {"Error opening source file : " + (work / "none.txt").string() + ": No such file or directory"}},
      {"source is a folder",
       "roman_fx.mtx",
       "eight.mtx",
       work.path(),
       work / "old.txt",
       {"File " + work.path().string() + " cannot be opened ! (Is a directory)"}},
      {"target folder missing",
       "roman_fx.mtx",
       "eight.mtx",
       work / "in.txt",
       work / "no" / "out.txt",
       {"Error opening target file : " + (work / "no" / "out.txt").string() + ": No such file or directory"}},
      {"Unicode source neither UTF-8 nor UTF-16, in place",
       "Unicode_s.mtx",
       "eight.mtx",
       work / "bad.txt",
       "",
       {NotUnicodeMessage(work / "bad.txt")}},
  };
  for (const Case& c : cases) {
    TextFileConverter conv = Converter(c.from, c.to);
    // lastResult is set beforehand so that each failure can be seen to clear it.
    conv.lastResult = true;
    const ConversionResult r = conv.ConvertFile(c.source, c.target);
    EXPECT_FALSE(r.lastResult) << c.what;
    EXPECT_FALSE(conv.lastResult) << c.what;
    // Both missing matrices are reported, each under the home path that Converter gave, and a
    // failure leaves the status bar text empty.
    EXPECT_EQ(r.messages, c.messages) << c.what;
    EXPECT_TRUE(r.status.empty()) << c.what;
    EXPECT_EQ(ReadBytes(work / "in.txt"), "k\n") << c.what;
    EXPECT_EQ(ReadBytes(work / "old.txt"), "old content\n") << c.what;
    EXPECT_EQ(ReadBytes(work / "bad.txt"), "\x95\xBE\n") << c.what;
    // The three entries are in.txt, bad.txt and old.txt; the missing "no" folder is not created.
    EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 3)
        << c.what;
  }
}

// Limits the size of files this process may write, so that writing fails part way through
// as on a full disk.
class FileSizeLimit {
 public:
  // With SIGXFSZ ignored, writing past the limit fails with an error instead of ending the
  // process. The destructor restores both the limit and the handler.
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int);
};

TEST_F(ConvertFileTest, WriteFailingHalfWayLosesNoText) {
  // Over 3 MB, so that output has been written out several times before the limit hits.
  const std::string text = Repeat("kA k some words around the letters\n", 100000);
  WriteBytes(work / "doc.txt", text);
  WriteBytes(work / "old.txt", "old content\n");
  TextFileConverter conv = Converter("roman_fx.mtx", "eight.mtx");
  ConversionResult inPlace, separate;
  {
    FileSizeLimit limit(1 << 20);
    inPlace = conv.ConvertFile(work / "doc.txt", "");
    separate = conv.ConvertFile(work / "doc.txt", work / "old.txt");
  }
  ASSERT_FALSE(inPlace.lastResult);
  ASSERT_EQ(inPlace.messages.size(), 1u);
  // In place, the target named in the message is the source file itself.
  EXPECT_TRUE(inPlace.messages[0].starts_with("Error writing target file : " + (work / "doc.txt").string()))
      << inPlace.messages[0];
  EXPECT_EQ(ReadBytes(work / "doc.txt"), text);

  ASSERT_FALSE(separate.lastResult);
  EXPECT_EQ(ReadBytes(work / "old.txt"), "old content\n");
  // No partial output is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 2);

  // Without the limit the same conversion goes through.
  ASSERT_TRUE(conv.ConvertFile(work / "doc.txt", "").lastResult);
  EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 2);
  EXPECT_EQ(ReadBytes(work / "doc.txt"),
            Repeat("\xB8\xA1 \xB8 some words around the letters\n", 100000));
}

TEST_F(ConvertFileTest, SameFileAsTargetIsConvertedSafely) {
  WriteBytes(work / "doc.txt", "kA\n");
  TextFileConverter conv = Converter("roman_fx.mtx", "eight.mtx");
  // Naming the source as its own target gives the same result as converting in place.
  ASSERT_TRUE(conv.ConvertFile(work / "doc.txt", work / "doc.txt").lastResult);
  EXPECT_EQ(ReadBytes(work / "doc.txt"), "\xB8\xA1\n");
}

TEST(SelectMatrixForEncoding, NamesTheMatrixFileAndFindsItInTheHomeFolder) {
  ScratchDir home;
  WriteBytes(home / "tscii17_tamil.mtx", "#\nv\nTSCII 1.7 Tamil\n");
  TextFileConverter conv(home.path());
  EXPECT_FALSE(conv.SelectMatrixForEncoding("src", kTavel));
  EXPECT_FALSE(conv.SelectMatrixForEncoding("dst", kTargetTscii17));
  // Selection stores bare matrix file names and does not check that they exist: tavel_tamil.mtx is
  // set although home lacks it.
  EXPECT_EQ(conv.sourceMatrix, "tavel_tamil.mtx");
  EXPECT_EQ(conv.targetMatrix, "tscii17_tamil.mtx");
  EXPECT_FALSE(conv.SelectMatrixForEncoding("dst", kTargetRomanised));
  EXPECT_EQ(conv.targetMatrix, "roman.mtx");
  EXPECT_EQ(conv.SelectMatrixForEncoding("src", static_cast<ConverterId>(49207)), "MTX : Unknown encoding");
  EXPECT_EQ(conv.SelectMatrixForEncoding("dst", kTargetChosen), "MTX : Unknown encoding");
  // The refused selections left both names as they were.
  EXPECT_EQ(conv.sourceMatrix, "tavel_tamil.mtx");
  EXPECT_EQ(conv.targetMatrix, "roman.mtx");

  // A bare name found in home gets the home path. An absent name, or one with a folder, is
  // returned as given.
  EXPECT_EQ(conv.ResolveMatrix("tscii17_tamil.mtx"), home / "tscii17_tamil.mtx");
  EXPECT_EQ(conv.ResolveMatrix("absent.mtx"), fs::path("absent.mtx"));
  EXPECT_EQ(conv.ResolveMatrix("/x/y.mtx"), fs::path("/x/y.mtx"));
}

TEST(ShowDetectedEncoding, SelectsTheEntryAndSaysSo) {
  EncodingList list;
  list.Add({"a.mtx", "Tavel Tamil"});
  list.Add({"b.mtx", "Unicode_Tamil"});
  list.Add({"c.mtx", "TSCII 1.6 Tamil"});
  struct Case {
    ConverterId identifier;
    const char* side;
    bool applies;
    std::optional<int> position;
    std::string message, status;
  };
  const std::string undetected(kUndetectedEncodingMessage);
  // Sides match by prefix, so "srcType" and "dstFile" count, but "target" does not. A source is
  // "detected as" and a target "set as". kKanian has no entry, so its unfilled position reads 0.
  // An unknown identifier selects nothing, shows kUndetectedEncodingMessage and reports NA.
  const Case cases[] = {
      {kTavel, "src", true, 0, "", "Source Encoding detected as Tavel !"},
      {kTargetUnicode, "dstFile", true, 1, "", "Target Encoding set as Unicode !"},
      {kTscii16, "srcType", true, 2, "", "Source Encoding detected as TSCII 1.6 !"},
      {kKanian, "src", true, 0, "", "Source Encoding detected as Kanian !"},  // unfilled: 0
      {kNone, "src", true, std::nullopt, undetected, "Source Encoding detected as NA !"},
      {kTargetChosen, "dst", true, std::nullopt, undetected, "Target Encoding set as NA !"},
      {kTavel, "target", false, std::nullopt, "Encoding should be set for Source or Target!", ""},
  };
  for (const Case& c : cases) {
    const DetectedEncodingReport r = ShowDetectedEncoding(list, c.identifier, c.side);
    EXPECT_EQ(r.applies, c.applies) << Number(c.identifier) << c.side;
    EXPECT_EQ(r.position, c.position) << Number(c.identifier) << c.side;
    EXPECT_EQ(r.message, c.message) << Number(c.identifier) << c.side;
    EXPECT_EQ(r.status, c.status) << Number(c.identifier) << c.side;
  }
}

TEST(CheckConvertRequest, RefusesWhatCannotBeConverted) {
  using Item = std::optional<std::string>;
  // Identical item texts are refused even when both files are given.
  EXPECT_EQ(CheckConvertRequest(Item("TAB Tamil"), Item("TAB Tamil"), "a.txt", "b.txt"),
            kSameEncodingMessage);
  EXPECT_EQ(CheckConvertRequest(Item("TAB Tamil"), Item("Tavel Tamil"), "a.txt", ""),
            kMissingFileMessage);
  EXPECT_EQ(CheckConvertRequest(Item("TAB Tamil"), Item("Tavel Tamil"), "", "b.txt"),
            kMissingFileMessage);
  EXPECT_EQ(CheckConvertRequest(std::nullopt, Item("Tavel Tamil"), "a.txt", "b.txt"),
            kNoEncodingChosenMessage);
  EXPECT_EQ(CheckConvertRequest(Item("TAB Tamil"), Item("Tavel Tamil"), "a.txt", "b.txt"),
            std::nullopt);
}

}  // namespace
}  // namespace tavel
