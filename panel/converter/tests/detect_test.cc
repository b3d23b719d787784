/*
 * Tests encoding detection. DetectLineEncoding scores one line, DetectTextEncoding lets lines
 * vote, DetectText also names an encoding that ties with the winner, DetectFileEncoding reads a
 * file or explains why it cannot, and InspectText tells UTF-16, UTF-8 and Windows-1252-in-UTF-8
 * from plain bytes. Each table case carries a label that is streamed into its expectations, so a
 * failure names the case.
 */
#include "panel/converter/detect.h"

#include <gtest/gtest.h>

#include "panel/converter/encodings.h"
#include "panel/converter/tests/test_util.h"
#include "tavel/cp1252.h"

namespace tavel {
namespace {

using enum ConverterId;

using namespace testing_util;

TEST(DetectLineEncoding, ScoresLettersByTheirVowelSigns) {
  struct Case {
    const char* what;
    std::string bytes;
    ConverterId expected;
  };
  const Case cases[] = {
      {"Tavel letter, sign behind", "\x8D\x91", kTavel},
      {"Tavel letter, kombu in front", "x\x97\x9C y", kTavel},
      {"Quorel-6 letter, sign behind", "\x8D\x5B", kQuorel6},
      {"TSCII", "\xB8\xA1 \xA6\xBA", kTscii17},
      {"TSCII with AD anywhere", "\xB8\xA1 \xAD", kTscii16},
      {"TAB", "\xE8\xA3", kTab},
      {"Lippi", "\xA9\xF5", kLippi},
      {"Kanian", "\xB4\xD4", kKanian},
      {"a 0B byte is UTF-16 Tamil", std::string("\x95\x0B\x41\x00", 4), kUnicode},
      {"ASCII has no evidence", "plain <b>text</b> 123", kNone},
      {"empty", "", kNone},
      {"letter alone", "\x8D", kNone},
      {"sign on the wrong side", "\x8D\x97", kNone},
      {"Tavel and Quorel-6 tie: Tavel", "\x80\x8D", kTavel},
      {"more TSCII points than Tavel", "\x8D\x91 \xB8\xA1 \xBA\xA2", kTscii17},
  };
  // A line with no evidence, including an empty one or a lone letter, gives kNone. Only the
  // whole-text vote turns that into an answer.
  for (const Case& c : cases) EXPECT_EQ(DetectLineEncoding(c.bytes), c.expected) << c.what;
}

TEST(DetectLineEncoding, LongLinesCountEveryPoint) {
  // 1200 Tavel points against 700 TSCII points: a counter that wrapped at 1024 would
  // hand the line to TSCII.
  const std::string line = Repeat("\x97\x8D\x91", 600) + Repeat("\xB8\xA1", 700);
  EXPECT_EQ(DetectLineEncoding(line), kTavel);
  // 300 repetitions give 600 Tavel points, fewer than TSCII's 700, so the count decides and not
  // which run comes first in the line.
  EXPECT_EQ(DetectLineEncoding(Repeat("\xB8\xA1", 700) + Repeat("\x97\x8D\x91", 300)), kTscii17);
}

// Lines with no evidence do not vote. A text with no votes at all, empty included, comes out as
// kTavel rather than kNone, so every text gets an answer.
TEST(DetectTextEncoding, LinesVote) {
  const std::string tavel = "\x97\x8D\x91\n", tscii = "\xB8\xA1\n", ascii = "Hello\n";
  struct Case {
    const char* what;
    std::string text;
    ConverterId expected;
  };
  const Case cases[] = {
      {"more Tavel lines", tavel + tscii + tavel + ascii + tavel + tscii, kTavel},
      {"more TSCII lines", tscii + tavel + tscii + tscii, kTscii17},
      {"one UTF-16 line makes it Unicode", tavel + tavel + std::string("\x95\x0B", 2) + "\n", kUnicode},
      {"plain ASCII is reported as Tavel", ascii + ascii, kTavel},
      {"empty", "", kTavel},
      {"TSCII with AD on its lines is 1.6", "\xB8\xA1\xAD\n" + tscii + tscii, kTscii16},
      {"TSCII without AD is 1.7", tscii + tscii + "\xAD\n", kTscii17},
      {"tie goes to the first in order", tscii + "\xE8\xA3\n", kTscii17},
      {"only 502 reads are looked at", Repeat(ascii, 502) + tscii + tscii, kTavel},
      {"long lines are read 998 bytes at a time",
       Repeat("\xB8\xA1", 1500) + "\n" + tavel + tavel, kTscii17},
  };
  // The 502-read case shows that TSCII lines after that many reads are never seen. In the last
  // case, one 3000-byte line splits into enough 998-byte reads to outvote the two Tavel lines,
  // which one whole line could not do.
  for (const Case& c : cases) EXPECT_EQ(DetectTextEncoding(c.text), c.expected) << c.what;
}

// TAB and TAM spell ka and kaa alike; ki and k (pulli) tell them apart: TAB writes E8 A4
// and E8 A2, TAM the letters 41 and 82 of their own.
TEST(DetectText, TellsTamFromTab) {
  const std::string tab = "\xE8\xA3 \xE8\xA4 \xE8\xA2\n", tam = "\xE8\xA3 \x41 \x82\n", shared = "\xE8\xA3\n";
  struct Case {
    const char* what;
    std::string text;
    ConverterId expected, ambiguousWith;
  };
  const Case cases[] = {
      {"TAB", tab + shared + tab, kTab, kNone},
      {"TAM", tam + shared + tam, kTam, kNone},
      {"TAM with a stray TAB sign", Repeat(tam, 8) + tab, kTam, kNone},
      {"letters both spell alike read as TAB", shared + shared, kTab, kNone},
      {"as much of each: ambiguous", tab + tam, kTab, kTam},
  };
  // ambiguousWith is set only when the two encodings have equal evidence. Eight TAM lines against
  // one TAB line leave it kNone.
  for (const Case& c : cases) {
    const TextDetection found = DetectText(c.text);
    EXPECT_EQ(found.identifier, c.expected) << c.what;
    EXPECT_EQ(found.ambiguousWith, c.ambiguousWith) << c.what;
  }
  // A single line is enough to tell the two apart, without the vote over lines.
  EXPECT_EQ(DetectLineEncoding(tam), kTam);
  EXPECT_EQ(DetectLineEncoding(tab), kTab);
}

// The message ends with the system's reason in parentheses, so a missing file and a folder are
// refused with different wording.
TEST(DetectFileEncoding, ReadsTheFileOrSaysWhy) {
  ScratchDir dir;
  WriteBytes(dir / "t.txt", "\xB8\xA1\nabc\n\xB8\xA1\n");
  auto found = DetectFileEncoding(dir / "t.txt");
  ASSERT_TRUE(found) << found.error().message;
  EXPECT_EQ(*found, kTscii17);
  auto missing = DetectFileEncoding(dir / "none.txt");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message,
            "File " + (dir / "none.txt").string() + " cannot be opened ! (No such file or directory)");
  auto folder = DetectFileEncoding(dir.path());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().message, "File " + dir.path().string() + " cannot be opened ! (Is a directory)");
}

// Valid UTF-8 that is not Tamil, such as accented Latin, is treated as plain bytes and not as
// Unicode. UTF-16 without a byte-order mark is recognised from its bytes alone, even when it holds
// only ASCII.
TEST(InspectText, KnowsUtf8AndWindows1252Accidents) {
  const std::string tscii = "\xB8\xA1 \xBA\xA2 text\n\xB8\xA1\n";
  struct Case {
    const char* what;
    std::string text;
    ConverterId identifier;
    TextForm form;
  };
  const Case cases[] = {
      {"UTF-16 LE", std::string("\xFF\xFE\x95\x0B", 4), kUnicode, TextForm::kUtf16},
      {"UTF-16 BE", std::string("\xFE\xFF\x0B\x95", 4), kUnicode, TextForm::kUtf16Be},
      {"UTF-16 LE without a mark", std::string("\x95\x0B\xBE\x0B \0\x95\x0B\n\0", 10), kUnicode, TextForm::kUtf16},
      {"UTF-16 BE without a mark", std::string("\x0B\x95\x0B\xBE\0 \x0B\x95\0\n", 10), kUnicode, TextForm::kUtf16Be},
      {"ASCII in UTF-16 without a mark", std::string("h\0i\0\n\0", 6), kUnicode, TextForm::kUtf16},
      {"UTF-8 with BOM", "\xEF\xBB\xBFhello", kUnicode, TextForm::kUtf8},
      {"UTF-8 Tamil", "\xE0\xAE\x95\xE0\xAE\xBE text", kUnicode, TextForm::kUtf8},
      {"TSCII bytes as Windows-1252 in UTF-8", BytesToCp1252Utf8(tscii), kTscii17, TextForm::kCp1252Utf8},
      {"accented Latin stays text", "caf\xC3\xA9 cr\xC3\xA8me\n", kTavel, TextForm::kBytes},
      {"raw TSCII", tscii, kTscii17, TextForm::kBytes},
      // UTF-8 cut in the middle of a character at the end of the part read.
      {"UTF-8 Tamil cut short", "\xE0\xAE\x95\xE0\xAE", kUnicode, TextForm::kUtf8},
  };
  for (const Case& c : cases) {
    const Inspection got = InspectText(c.text);
    EXPECT_EQ(got.identifier, c.identifier) << c.what;
    EXPECT_EQ(got.form, c.form) << c.what;
  }
}

}  // namespace
}  // namespace tavel
