/*
 * The tests run ReadRtf on RTF held in memory and compare the one-line description RecordingSink
 * builds. Fragment cases share a font table prefix and are closed with one brace. Damage cases
 * give whole broken documents and check the first reported problem and its byte offset. Further
 * tests look at the font table's entries, decoded picture bytes, fault counting and a byte source
 * whose read fails. Read is the common path: any failed read fails the test, and without a report
 * to fill, it expects no damage message.
 */
#include "editor/core/rtf_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "editor/tests/recording_sink.h"

namespace tavel::editor {
namespace {

// \deff0 makes Arial the default. The f1 entry has a panose group before its name that must not
// join the name. The f2 entry follows the last inner group without braces of its own and still
// belongs to the table. The \rtf1 group is left open for the body.
constexpr char kFonts[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
    "{\\f1\\fnil\\fcharset2{\\*\\panose 02000000000000000000}TSCu_Serenka;}\\f2\\fnil Serenka;}";

// A caller passes its own sink when it wants the font table or pictures afterwards, and a report
// when the document is meant to be damaged.
std::string Read(const std::string& rtf, ReadReport* report = nullptr, RecordingSink* into = nullptr) {
  RecordingSink local;
  RecordingSink& sink = into ? *into : local;
  rtf::StringSource source(rtf);
  auto result = ReadRtf(source, sink);
  EXPECT_TRUE(result.ok());
  if (result.ok()) {
    if (report) {
      *report = *result;
    } else {
      // Without a report, an undamaged document must give an empty message. The RTF is printed to
      // tell which case failed.
      EXPECT_EQ(result->Message(), "") << rtf;
    }
  }
  return sink.Document();
}

struct Case {
  const char* name;
  std::string body;  // read after kFonts, then "}" closes the document
  const char* expected;
};

// Failure output shows the RTF body instead of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.body; }

class FragmentTest : public testing::TestWithParam<Case> {};

TEST_P(FragmentTest, GivesDocument) {
  const Case& c = GetParam();
  EXPECT_EQ(Read(kFonts + c.body + "}"), c.expected);
}

const Case kFragments[] = {
    {"DefaultFontAndSize", "Hello\\par", "<Arial>Hello"},
    {"FontSwitchAndSizeInHalfPoints", "\\f2\\fs20 a\\f1\\fs36 b\\par", "<Serenka 20hp>a<TSCu_Serenka 36hp>b"},
    // 8-bit bytes stay the bytes of their font, shown as their Windows-1252 characters.
    {"HexBytesAsWindows1252", "\\f1 \\'b8\\'a1\\'81\\'93\\par", "<TSCu_Serenka>\\u00B8\\u00A1\\u0081\\u201C"},
    {"RawEightBitTextAsWindows1252", "\\f1 \xb8\xa1\\par", "<TSCu_Serenka>\\u00B8\\u00A1"},
    {"UnicodeWithOneFallback", "\\u2965?\\u2979\\'3fx\\par", "<Arial>\\u0B95\\u0BA3x"},
    {"UnicodeWithLongerFallback", "\\uc2\\u2965\\'3f\\'3fx\\uc0\\u2949 y\\par", "<Arial>\\u0B95x\\u0B85y"},
    {"NegativeUnicode", "\\u-3999?\\par", "<Arial>\\uF061"},
    {"FallbackEndsWithItsGroup", "{\\uc3\\u2965?}x\\par", "<Arial>\\u0B95x"},
    {"UnicodeSkipIsScoped", "{\\uc0\\u2965}\\u2965?x\\par", "<Arial>\\u0B95\\u0B95x"},
    {"Styles", "\\b b\\b0 \\i i\\i0 \\ul u\\ulnone \\uldb d\\ul0 \\strike s\\strike0 n\\par",
     "<Arial b>b<Arial i>i<Arial u>ud<Arial s>s<Arial>n"},
    // Tamil and other complex scripts take the associated properties where they are set.
    {"AssociatedPropertiesForComplexScripts",
     "{\\rtlch\\af1\\afs40\\ab\\ai0 \\ltrch\\f2\\i \\u2965?x}{\\f2\\b \\u2965?}\\af1\\plain \\u2965?\\par",
     "<TSCu_Serenka 40hp b>\\u0B95<Serenka i>x<Serenka b>\\u0B95<Arial>\\u0B95"},
    {"GroupRestoresFormat", "{\\b\\f1\\fs40 x}y\\par", "<TSCu_Serenka 40hp b>x<Arial>y"},
    {"PlainResetsToDefaultFont", "\\f2\\b\\fs30 x\\plain y\\par", "<Serenka 30hp b>x<Arial>y"},
    {"HiddenTextLeftOut", "a{\\v hidden}b\\par", "<Arial>ab"},
    {"Colours", "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\\cf1 r\\cf2 n\\cf0 a\\cf9 z\\par",
     "<Arial #ff0000>r<Arial #000080>n<Arial>az"},
    {"AlignmentAndIndents",
     "\\pard\\qc\\fi-360\\li720\\ri360 c\\par\\qr r\\par\\pard\\qj j\\par\\pard l\\par",
     "(center fi-360 li720 ri360)<Arial>c | (right fi-360 li720 ri360)<Arial>r | (justify)<Arial>j | <Arial>l"},
    {"TabStopsAndTabs", "\\pard\\tx1440\\tx720 a\\tab b\\par", "(tx720 tx1440)<Arial>a\\tb"},
    {"LineBreakStaysInParagraph", "a\\line b\\par", "<Arial>a\\u2028b"},
    {"PageBreakStartsNextParagraph", "a\\page b\\par\\pard\\pagebb c\\par",
     "<Arial>a | (pagebreak)<Arial>b | (pagebreak)<Arial>c"},
    {"LastParagraphWithoutMark", "a\\par b", "<Arial>a | <Arial>b"},
    {"EmptyParagraphsKept", "\\par\\par a\\par", " |  | <Arial>a"},
    {"OldStyleBullet",
     "\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li720 a\\par"
     "\\pard b\\par",
     "(fi-360 li720 bullet)<Arial>a | <Arial>b"},
    {"BulletFromDescriptorAlone", "\\pard{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}a\\par", "(bullet)<Arial>a"},
    {"ListTextBullet", "{\\listtext\\pard\\plain \\u8226\\'95\\tab}\\ilvl0\\ls1 a\\par", "(bullet)<Arial>a"},
    {"NumberedListKeepsItsNumber", "{\\listtext\\pard\\plain 1.\\tab}\\ls2 a\\par", "<Arial>1.a"},
    {"TableCellsAsTabs",
     "\\trowd\\cellx1000\\cellx2000\\cellx3000 a\\cell\\cell c\\cell\\row\\trowd d\\cell e\\cell\\row",
     "<Arial>a\\t\\tc | <Arial>d\\te"},
    {"PngPicture", "a{\\pict\\pngblip\\picwgoal200\\pichgoal100\\picscalex50 89504E47 0d0a}b\\par",
     "<Arial>a[picture png 6 bytes 100x100]<Arial>b"},
    {"MetafileStaysAPicture", "{\\pict\\wmetafile8 0102}\\par", "[picture other 2 bytes 0x0]"},
    {"OnlyOneOfAlternativePictures",
     "{\\*\\shppict{\\pict\\pngblip 00}}{\\nonshppict{\\pict\\wmetafile8 01}}\\par", "[picture png 1 bytes 0x0]"},
    {"BinaryPictureData", "{\\pict\\jpegblip\\bin3 {}\\}\\par", "[picture jpeg 3 bytes 0x0]"},
    {"UnknownAndSkippedDestinations",
     "{\\*\\generator Writer;}{\\*\\unknownword x{y}}{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}"
     "{\\header h\\par}{\\footnote f}{\\*\\bkmkstart k}a\\par",
     "<Arial>a"},
    {"FieldShowsItsResult", "{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}\\par", "<Arial>link"},
    {"EscapedSymbols", "\\\\ \\{ \\} \\~\\-\\_\\par", "<Arial>\\ { } \\u00A0\\u00AD\\u2011"},
    // The typographic words stand for the bytes an 8-bit font has there, whether or not
    // a blank follows.
    {"TypographicWordsAreFontBytes",
     "\\f1 \\ldblquote x\\rdblquote \\lquote \\rquote \\bullet \\endash \\emdash {\\ldblquote}\\par",
     "<TSCu_Serenka>\\u201Cx\\u201D\\u2018\\u2019\\u2022\\u2013\\u2014\\u201C"},
    // An escaped backslash before the word is text, not the control word.
    {"EscapedBackslashBeforeWordIsText", "\\\\ldblquote x\\par", "<Arial>\\ldblquote x"},
    {"LineEndsIgnored", "a\r\nb\\\nc\\par", "<Arial>ab | <Arial>c"},
};

// Each case is named by its name field rather than by its index.
INSTANTIATE_TEST_SUITE_P(Reader, FragmentTest, testing::ValuesIn(kFragments),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(RtfReaderFonts, TableGivesNamesCharsetsAndDefault) {
  RecordingSink sink;
  // \deff3 names the first entry. Font 3 appears twice, and "Flat" is an entry without braces
  // after the groups. The sink numbers fonts by position in the table, not by their RTF numbers.
  Read("{\\rtf1\\deff3{\\fonttbl{\\f3\\fcharset2 TSCu_Serenka;}{\\f5 Caf\\'e9 \\u2965?;}"
       "{\\f3 Second;}\\f7\\fcharset204 Flat;}x\\f5 y\\f3 z\\par}",
       nullptr, &sink);
  ASSERT_EQ(sink.fonts().size(), 4u);
  EXPECT_EQ(sink.fonts()[0], (FontInfo{"TSCu_Serenka", 2}));
  EXPECT_EQ(sink.fonts()[1], (FontInfo{"Caf\xC3\xA9 \xE0\xAE\x95", 0}));
  EXPECT_EQ(sink.fonts()[3], (FontInfo{"Flat", 204}));
  EXPECT_EQ(sink.defaultFont(), 0);
  // A number named twice keeps its first entry.
  EXPECT_EQ(sink.Document(), "<TSCu_Serenka>x<Caf\xC3\xA9 \xE0\xAE\x95>y<TSCu_Serenka>z");
}

// A table that turns into another destination before it closes still names its fonts.
TEST(RtfReaderFonts, FontsOfATableNeverClosedAsSuch) {
  RecordingSink sink;
  // \colortbl appears inside the font table's group, yet the font R already read is still listed
  // and becomes the default.
  EXPECT_EQ(Read("{\\rtf1{\\fonttbl{\\f0 R;}\\colortbl}a\\par}", nullptr, &sink), "<R>a");
  EXPECT_EQ(sink.defaultFont(), 0);
}

TEST(RtfReaderFonts, UnknownFontNumberFallsBackToDefault) {
  // \f9 names no entry and there is no \deff, so the run names no table entry and is described as
  // "default".
  EXPECT_EQ(Read("{\\rtf1{\\fonttbl{\\f0 A;}}\\f9 x\\par}"), "<default>x");
}

TEST(RtfReaderPictures, HexDataDecoded) {
  RecordingSink sink;
  // Hex digits may be in either case, and the line break inside the data is skipped.
  Read("{\\rtf1{\\pict\\pngblip 89504e47\r\n0D0A1A0a}\\par}", nullptr, &sink);
  ASSERT_EQ(sink.pictures().size(), 1u);
  // The eight decoded bytes are the PNG signature.
  EXPECT_EQ(sink.pictures()[0].data, std::string("\x89PNG\r\n\x1a\n"));
}

// problem and offset describe the first problem found. The offset counts bytes from the start of
// the document.
struct Damage {
  const char* name;
  std::string rtf;
  const char* expected;
  const char* problem;
  uint64_t offset;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.rtf.substr(0, 80); }

class DamageTest : public testing::TestWithParam<Damage> {};

TEST_P(DamageTest, ReadsWhatItCanAndSaysWhere) {
  const Damage& d = GetParam();
  ReadReport report;
  EXPECT_EQ(Read(d.rtf, &report), d.expected);
  ASSERT_TRUE(report.damaged());
  EXPECT_EQ(report.problems[0].what, d.problem);
  EXPECT_EQ(report.problems[0].offset, d.offset);
}

// The offsets are traced by position. Truncated (17) and BinaryRunsPastTheEnd (25) are the input's
// length, so the problem is at the end. The stray "}" of "{\rtf1 a}}" is byte 9. The backslash of
// the bad escape is byte 8. In NestedTooDeep, the first of the 1500 braces is byte 7 and each
// brace adds one depth, so the brace reaching depth 1001 is byte 1006.
const Damage kDamage[] = {
    {"Truncated", "{\\rtf1{\\b abc\\par", "<default b>abc", "the document ends inside 2 open groups", 17},
    {"StrayClosingBrace", "{\\rtf1 a}}", "<default>a", "text after the end of the document", 9},
    {"BraceClosedTooOften", "{\\rtf1 a}b}", "<default>a", "text after the end of the document", 9},
    {"NotRtf", "plain words", "<default>plain words", "the document does not begin with {\\rtf", 0},
    {"GroupWithoutRtfWord", "{abc}", "<default>abc", "the document does not begin with {\\rtf", 1},
    {"BadHexEscape", "{\\rtf1 a\\'zzb}", "<default>azzb", "a \\' escape without two hexadecimal digits", 8},
    {"NestedTooDeep", "{\\rtf1 " + std::string(1500, '{') + "x" + std::string(1500, '}') + "y}",
     "<default>xy", "groups nested deeper than 1000", 1006},
    {"BinaryRunsPastTheEnd", "{\\rtf1 a{\\pict\\bin900 xyz", "<default>a",
     "the document ends inside 2 open groups", 25},
};

INSTANTIATE_TEST_SUITE_P(Reader, DamageTest, testing::ValuesIn(kDamage),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(RtfReaderDamage, MessageNamesFirstFaultAndCount) {
  ReadReport report;
  // Two bad escapes, at bytes 7 and 10, plus the group left open make three faults. The message
  // names only the first.
  Read("{\\rtf1 \\'q \\'r", &report);
  EXPECT_EQ(report.problemCount, 3u);
  EXPECT_EQ(report.Message(),
            "The document is damaged: a \\' escape without two hexadecimal digits at byte 7 "
            "(and 2 more faults). What could be read has been loaded.");
}

TEST(RtfReaderDamage, ManyFaultsKeepOnlyTheFirst) {
  std::string rtf = "{\\rtf1 ";
  for (int i = 0; i < 500; ++i) rtf += "\\'q";
  ReadReport report;
  Read(rtf + "}", &report);
  EXPECT_EQ(report.problemCount, 500u);
  // The count keeps rising past what is stored, and only the first kKeptProblems problems are
  // kept.
  EXPECT_EQ(report.problems.size(), ReadReport::kKeptProblems);
}

// The first read supplies the start of a document and every later read fails. The reader must hand
// back that failure as its error, not as a damage report.
class FailingSource final : public rtf::ByteSource {
 public:
  Result<size_t> Read(char* buffer, size_t capacity) override {
    if (calls_++ == 0) {
      const std::string_view start = "{\\rtf1 abc";
      const size_t n = std::min(capacity, start.size());
      start.copy(buffer, n);
      return n;
    }
    return Error{"doc.rtf: Read Failed"};
  }

 private:
  int calls_ = 0;
};

TEST(RtfReaderDamage, ReadFailureIsAnError) {
  FailingSource source;
  RecordingSink sink;
  auto result = ReadRtf(source, sink);
  ASSERT_FALSE(result.ok());
  // The source's message is passed through unchanged.
  EXPECT_EQ(result.error().message, "doc.rtf: Read Failed");
}

}  // namespace
}  // namespace tavel::editor
