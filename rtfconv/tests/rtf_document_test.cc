/*
 * Tests the document-level RTF pipeline: reading the font table, classifying its fonts into a
 * FontGrid, and ConvertDocument. ConvertDocument rewrites the names and text runs of converted
 * fonts and copies everything else. Documents are built in memory around a fixed three-font table
 * and pass through a StringSource and a StringSink. Convert either loads a fresh grid from the
 * same text or uses a grid the case has prepared and edited, so the grid's choices steer the
 * conversion. It keeps the report's messages for the case to inspect.
 */
#include <gtest/gtest.h>

#include <string>

#include "rtfconv/rtf_document.h"

namespace tavel::rtf {
namespace {

// Font 0 carries no Tamil, font 1 is a Tavel font, font 2 a TSCII 1.7 font.
constexpr char kFontTable[] =
    "{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
    "{\\f1\\fnil\\fcharset0{\\*\\panose 02000500000000000000}Tv_Kambar{\\*\\falt Kambar Old};}"
    "{\\f2\\fnil TSC_Avarangal;}}";

// A newline follows the font table; Body relies on it to find where the body starts.
std::string Document(const std::string& body) {
  return std::string("{\\rtf1\\ansi\\deff0") + kFontTable + "\n" + body + "}";
}

class DocumentTest : public ::testing::Test {
 protected:
  // A load failure is recorded as a test failure, but the grid is still returned.
  FontGrid LoadGrid(const std::string& rtf, const std::string& target) {
    FontGrid grid;
    StringSource source(rtf);
    auto status = LoadFontTable(source, grid, classifier_, target);
    EXPECT_TRUE(status);
    return grid;
  }

  Result<std::string> Convert(const std::string& rtf, const std::string& target,
                              FontGrid* grid_in = nullptr, bool check_braces = true) {
    // With no grid passed in, a fresh grid is loaded from the same document and target.
    FontGrid local = grid_in ? FontGrid{} : LoadGrid(rtf, target);
    FontGrid& grid = grid_in ? *grid_in : local;
    StringSource source(rtf);
    StringSink sink;
    ConversionOptions options;
    options.target_tag = target;
    options.check_braces = check_braces;
    auto report = ConvertDocument(source, sink, grid, classifier_, options);
    if (!report) return report.error();
    messages_ = report->messages;
    return sink.text();
  }

  // The body as converted, after the font table.
  std::string Body(const std::string& body, const std::string& target) {
    auto out = Convert(Document(body), target);
    EXPECT_TRUE(out) << (out ? "" : out.error().message);
    if (!out) return "";
    // "}}\n" is the end of the font table plus the inserted newline, and the document's closing
    // brace is cut off as well. For example, with 20 bytes and the marker at 10, the body is the 6
    // bytes from offset 13.
    const size_t start = out->find("}}\n");
    return out->substr(start + 3, out->size() - start - 4);
  }

  ConverterSettings settings_;
  NoInstalledFonts installed_;
  FontClassifier classifier_{settings_, installed_};
  std::vector<std::string> messages_;
};

// The panose group and the falt group inside an entry do not leak into the font name. Loading into
// an empty grid reports three additions. A document with no font table adds nothing.
TEST_F(DocumentTest, LoadsTheFontTableWithPanoseAndNestedGroups) {
  FontGrid grid = LoadGrid(Document(""), "TS17");
  ASSERT_EQ(grid.rows().size(), 3u);
  EXPECT_EQ(grid.rows()[0].doc_font, "Times New Roman");
  EXPECT_EQ(grid.rows()[1].fid, 1);
  EXPECT_EQ(grid.rows()[1].doc_font, "Tv_Kambar");
  EXPECT_EQ(grid.rows()[1].enc, "TAVL");
  EXPECT_EQ(grid.rows()[2].doc_font, "TSC_Avarangal");

  const std::string doc = Document("");
  StringSource source(doc);
  FontGrid again;
  EXPECT_EQ(*LoadFontTable(source, again, classifier_, "TS17"), "3 new fonts added to the list!");
  StringSource empty("{\\rtf1 no table}");
  EXPECT_EQ(*LoadFontTable(empty, again, classifier_, "TS17"), "No new fonts added");
}

// Three table shapes must all be found, with \deff as the default font: entries without groups,
// hex-escaped names or a missing final semicolon, and a table that starts after more than 6000
// bytes of earlier header. The long case checks only the count and the last name.
TEST_F(DocumentTest, ReadsOtherFontTableShapes) {
  const struct {
    const char* what;
    std::string rtf;
    int deff;
    std::vector<std::pair<int, std::string>> fonts;
  } cases[] = {
      {"entries without groups", "{\\rtf1\\deff3{\\fonttbl\\f3\\fswiss Arial;\\f4 Tv_X;}}", 3,
       {{3, "Arial"}, {4, "Tv_X"}}},
      {"escaped name, no semicolon",
       "{\\rtf1\\deff1{\\fonttbl{\\f1 \\'c0b\\'e7;}{\\f2 Tv_Y}}}", 1,
       {{1, "\xc0" "b\xe7"}, {2, "Tv_Y"}}},
      {"ends far beyond 5000 bytes",
       "{\\rtf1\\deff0{\\*\\generator " + std::string(6000, 'x') + ";}{\\fonttbl" +
           [] {
             std::string entries;
             for (int i = 0; i < 400; ++i) entries += "{\\f" + std::to_string(i) + " F" + std::to_string(i) + ";}";
             return entries;
           }() + "}}",
       0, {}},
  };
  for (const auto& c : cases) {
    StringSource source(c.rtf);
    auto table = ReadFontTable(source);
    ASSERT_TRUE(table) << c.what;
    EXPECT_TRUE(table->found) << c.what;
    EXPECT_EQ(table->default_font, c.deff) << c.what;
    if (c.fonts.empty()) {
      ASSERT_EQ(table->fonts.size(), 400u) << c.what;
      EXPECT_EQ(table->fonts.back().name, "F399");
      continue;
    }
    ASSERT_EQ(table->fonts.size(), c.fonts.size()) << c.what;
    for (size_t i = 0; i < c.fonts.size(); ++i) {
      EXPECT_EQ(table->fonts[i].number, c.fonts[i].first) << c.what;
      EXPECT_EQ(table->fonts[i].name, c.fonts[i].second) << c.what;
    }
  }
}

// Only the names of converted fonts change. Their control words and panose group stay, the falt
// group after the name is dropped, and the Times New Roman entry is untouched.
TEST_F(DocumentTest, RewritesConvertedFontNamesOnly) {
  auto out = Convert(Document("\\f1 \\'8d"), "TS17");
  ASSERT_TRUE(out);
  EXPECT_EQ(*out,
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
            "{\\f1\\fnil\\fcharset0{\\*\\panose 02000500000000000000}TSCu_Serenka;}"
            "{\\f2\\fnil TSCu_Serenka;}}\n\\f1 \\'b8}");
}

TEST_F(DocumentTest, ConvertsRunsByFont) {
  const struct {
    const char* what;
    const char* target;
    const char* body;
    const char* expected;
  } cases[] = {
      {"Tavel run, lquote is the aa sign", "TS17", "\\plain\\f1 \\'8d\\lquote  x\\par",
       "\\plain\\f1 \\'b8\\'a1 x\\par"},
      {"font not converted: re-escaped only", "TS17",
       "\\f0 \\'8d\\lquote\\rquote  x\\~\\par\\f1 \\'8d",
       "\\f0 \\'8d\\'91\\'92 x\\'a0\\par\\f1 \\'b8"},
      {"groups restore the enclosing font", "TS17", "\\f1 {\\b \\'8d}\\'8d{\\f0 \\'8d}\\'8d",
       "\\f1 {\\b \\'b8}\\'b8{\\f0 \\'8d}\\'b8"},
      {"plain returns to the default font", "TS17", "\\f1 \\'8d\\plain \\'8d",
       "\\f1 \\'b8\\plain \\'8d"},
      {"u escape dropped in a converted font", "TS17", "\\f1 \\u-3955\\'8d\\par", "\\f1 \\'b8\\par"},
      {"u escape outside the Tamil block kept in other fonts", "TS17",
       "\\f0 \\u8217\\'3f\\f1 \\'8d", "\\f0 \\u8217?\\f1 \\'b8"},
      {"escaped braces and backslash are text", "TS17", "\\f1 \\{\\\\\\}", "\\f1 \\{\\\\\\}"},
      {"to Unicode", "U_TA", "\\f2 \\'a6\\'b8\\'a1\\par", "\\f2 \\u2965?\\u3018?\\par"},
      {"line end inside a run keeps the letter whole", "U_TA", "\\f2 \\'a6\r\n\\'b8\\'a1\\par",
       "\\f2 \\u2965?\\u3018?\r\n\\par"},
      {"to TAB", "TAB1", "\\f1 \\'99", "\\f1 \\'e8\\'a2"},
      {"destinations copied unchanged", "TS17",
       "\\f1 {\\*\\bkmkstart \\'8d}{\\info{\\title \\'8d}}{\\stylesheet{\\f1 \\'8d;}}"
       "{\\listtext \\'8d}{\\pict\\picw1 8d8d}\\'8d",
       "\\f1 {\\*\\bkmkstart \\'8d}{\\info{\\title \\'8d}}{\\stylesheet{\\f1 \\'8d;}}"
       "{\\listtext \\'8d}{\\pict\\picw1 8d8d}\\'b8"},
      {"binary data passes untouched", "TS17", "\\f1 \\bin2 {\\\\'8d", "\\f1 \\bin2 {\\\\'b8"},
      {"shape text converted, shape kept", "TS17",
       "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 1}}{\\sp{\\sn gtextFont}{\\sv Tv_Kambar}}"
       "{\\shptxt \\f1 \\'8d}}}",
       "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 1}}{\\sp{\\sn gtextFont}{\\sv Tv_Kambar}}"
       "{\\shptxt \\f1 \\'b8}}}"},
      {"object data copied raw", "TS17", "\\f1 {\\object{\\*\\objdata 8d{\\shptxt x}}}\\'8d",
       "\\f1 {\\object{\\*\\objdata 8d{\\shptxt x}}}\\'b8"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Body(c.body, c.target), c.expected) << c.what;
  }
}

// The gtextUNICODE and gtextFont properties are written after the other shape properties: the text
// as Unicode escapes, the font as its substitute. Tv_Valli is not in the font table, so it gets
// grid row number 198.
TEST_F(DocumentTest, WordArtTextAndFontAreConverted) {
  const std::string rtf = Document(
      "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 136}}"
      "{\\sp{\\sn gtextUNICODE}{\\sv \\'8d\\lquote}}{\\sp{\\sn gtextFont}{\\sv Tv_Valli}}"
      "{\\sp{\\sn fillColor}{\\sv 0}}}}");
  FontGrid grid = LoadGrid(rtf, "U_TA");
  auto out = Convert(rtf, "U_TA", &grid);
  ASSERT_TRUE(out);
  EXPECT_NE(out->find("{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 136}}{\\sp{\\sn fillColor}{\\sv 0}}"
                      "{\\sp{\\sn gtextUNICODE}{\\sv \\u2965?\\u3006?}}"
                      "{\\sp{\\sn gtextFont}{\\sv TSCu_Serenka}}}}"),
            std::string::npos)
      << *out;
  // The font only WordArt uses joins the grid.
  const FontRow* added = grid.FindByName("Tv_Valli");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->fid, 198);
  EXPECT_EQ(added->enc, "TAVL");
}

// Rows 1 and 2 both name Tv_Kambar. The substitute set on row 2 has no effect: both table entries
// and the \f3 run follow row 1.
TEST_F(DocumentTest, FontNamedTwiceTakesTheFirstRowsSubstitute) {
  const std::string rtf =
      "{\\rtf1\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Tv_Kambar;}{\\f3 Tv_Kambar;}}\\f3 \\'8d}";
  FontGrid grid = LoadGrid(rtf, "TS17");
  ASSERT_EQ(grid.rows().size(), 3u);
  grid.SetSubstitute(2, "TSCu_Other");
  auto out = Convert(rtf, "TS17", &grid);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out,
            "{\\rtf1\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 TSCu_Serenka;}{\\f3 TSCu_Serenka;}}"
            "\\f3 \\'b8}");
}

// Row 0 is set to TS17 with conversion on, so its byte passes through TS17 to TS17 unchanged. Row
// 1 is kept, so both its byte and its whole table entry survive. Row 2's tag has no glyph record,
// so its run is copied and one message is added rather than an error.
TEST_F(DocumentTest, GridDecisionsSteerTheRuns) {
  const std::string rtf = Document("\\f0 \\'b8\\f1 \\'8d\\f2 \\'b8");
  FontGrid grid = LoadGrid(rtf, "TS17");
  grid.rows()[0].enc = "TS17";               // the user's correction
  grid.SetConvert(0, true);
  grid.SetConvert(1, false);                 // Tavel font kept as it is
  grid.rows()[2].enc = "WXYZ";               // a tag the settings allowed but no record has
  auto out = Convert(rtf, "TS17", &grid);
  ASSERT_TRUE(out);
  EXPECT_NE(out->find("{\\f1\\fnil\\fcharset0{\\*\\panose 02000500000000000000}Tv_Kambar"
                      "{\\*\\falt Kambar Old};}"),
            std::string::npos);
  EXPECT_NE(out->find("\n\\f0 \\'b8\\f1 \\'8d\\f2 \\'b8}"), std::string::npos) << *out;
  EXPECT_EQ(messages_, std::vector<std::string>{"Unrecognised Encoding : WXYZ"});
}

// Unicode Tamil as word processors write it: "\uN" escapes, each followed by a
// replacement character ("\'3f"), in a Unicode font or in a font no table knows.
constexpr char kUnicodeDocument[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f5\\fnil Noto Sans Tamil;}"
    "{\\f6\\fnil Mystery Sans;}}\n"
    "{\\rtlch\\af5 \\ltrch\\loch\\f5\n"
    "\\u2974\\'3f\\u3006\\'3f\\u2985\\'3f\\u2990\\'3f\\u3021\\'3f, \\u8217\\'3f}"
    "{\\f6\\uc2 \\u2965\\'3f\\'3f\\u3018??\\u2995\\'3f\\'3f\\u3021?\\'3f\\u2965??\\u3016??x}"
    "{\\f0 Latin}}";

TEST_F(DocumentTest, UnicodeTamilRunsConvertToEveryTarget) {
  const struct {
    const char* target;
    const char* first_run;   // "nyaanam, " and a quote no table spells
    const char* second_run;  // "kolkai" in the font only its text identifies
    const char* fonts;
  } cases[] = {
      {"TS17", "\\'bb\\'a1\\'c9\\'f5, \\u8217?", "\\'a6\\'b8\\'a1\\'fb\\'a8\\'b8x",
       "{\\f5\\fnil TSCu_Serenka;}{\\f6\\fnil TSCu_Serenka;}"},
      {"TAVL", "\\'a3\\'91\\'ee\\'c5, \\u8217?", "\\'97\\'8d\\'91\\'e8\\'80\\'8dx",
       "{\\f5\\fnil Noto Sans Tamil;}{\\f6\\fnil Mystery Sans;}"},
      {"U_TA", "\\u2974?\\u3006?\\u2985?\\u2990?\\u3021?, \\u8217?",
       "\\u2965?\\u3018?\\u2995?\\u3021?\\u2965?\\u3016?x",
       "{\\f5\\fnil Noto Sans Tamil;}{\\f6\\fnil Mystery Sans;}"},
  };
  for (const auto& c : cases) {
    FontGrid grid = LoadGrid(kUnicodeDocument, c.target);
    ASSERT_EQ(grid.rows().size(), 3u);
    EXPECT_EQ(grid.rows()[0].enc, "") << c.target;
    EXPECT_EQ(grid.rows()[1].enc, "U_TA") << c.target;
    EXPECT_EQ(grid.rows()[2].enc, "U_TA") << c.target;
    EXPECT_EQ(grid.rows()[2].cnv, "Y") << c.target;
    auto out = Convert(kUnicodeDocument, c.target, &grid);
    ASSERT_TRUE(out) << c.target << ": " << out.error().message;
    EXPECT_NE(out->find(c.fonts), std::string::npos) << c.target << "\n" << *out;
    EXPECT_NE(out->find(std::string("\\loch\\f5\n") + c.first_run + "}"), std::string::npos)
        << c.target << "\n" << *out;
    EXPECT_NE(out->find(std::string("{\\f6\\uc2 ") + c.second_run + "}{\\f0 Latin}}"),
              std::string::npos)
        << c.target << "\n" << *out;
  }
}

TEST_F(DocumentTest, UnicodeWordArtIsKeptAsItIs) {
  const std::string shape =
      "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 136}}"
      "{\\sp{\\sn gtextUNICODE}{\\sv \\u2965?\\u3006?}}{\\sp{\\sn gtextFont}{\\sv Noto Sans Tamil}}}}";
  const std::string rtf = Document("\\f1 \\'8d" + shape);
  auto out = Convert(rtf, "TS17");
  ASSERT_TRUE(out) << out.error().message;
  EXPECT_NE(out->find("{\\sp{\\sn gtextUNICODE}{\\sv \\u2965?\\u3006?}}"), std::string::npos) << *out;
}

// A document with no converted font fails with kNothingConvertedMessage. So does a Unicode
// document whose two Tamil fonts are both set not to convert.
TEST_F(DocumentTest, NothingConvertedIsAnError) {
  const std::string latin = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 Hello\\u8217?}";
  auto out = Convert(latin, "TS17");
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().message, kNothingConvertedMessage);
  // The user keeps the only Tamil font as it is.
  FontGrid grid = LoadGrid(kUnicodeDocument, "TS17");
  grid.SetConvert(1, false);
  grid.SetConvert(2, false);
  out = Convert(kUnicodeDocument, "TS17", &grid);
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().message, kNothingConvertedMessage);
}

// The body opens a group it never closes. With check_braces false the conversion succeeds, and the
// document's final brace becomes the group's close.
TEST_F(DocumentTest, UnbalancedBracesFailUnlessEditorDocument) {
  const std::string rtf = Document("{\\b \\f1 \\'8d");
  auto out = Convert(rtf, "TS17");
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().message, "Conversion Error. BCount = 1");
  out = Convert(rtf, "TS17", nullptr, /*check_braces=*/false);
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->ends_with("{\\b \\f1 \\'b8}"));
}

TEST_F(DocumentTest, UnknownTargetIsRefused) {
  auto out = Convert(Document(""), "NOPE");
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().message, "Unrecognised Encoding : NOPE");
}

// The bytes 0x01 and 0x08 and the final zero byte become "\'hh", while the tab and the two bytes
// counted by \bin2 are copied as they are.
TEST(PrepareRTF, EscapesLowControlBytesButNotBinaryData) {
  std::string in = "a\x01" "b\x08\x09{\\bin2 \x02\x03}";
  in.push_back('\0');
  StringSource source(in);
  StringSink sink;
  ASSERT_TRUE(PrepareRTF(source, sink));
  EXPECT_EQ(sink.text(), std::string("a\\'01b\\'08\x09{\\bin2 \x02\x03}\\'00"));
}

}  // namespace
}  // namespace tavel::rtf
