/*
 * Checks that RtfWriter output reads back through ReadRtf into a RecordingSink with the same text
 * and formats, covering character escaping, surrogate pairs, paragraph and character formats, and
 * pictures. Each test opens paragraphs with BeginParagraph, fills them with Text or InsertPicture,
 * closes them with EndParagraph, and takes the RTF string from Finish. ReadBack then parses that
 * string and returns the sink's description of the document.
 */
#include "editor/core/rtf_writer.h"

#include <gtest/gtest.h>

#include "editor/core/rtf_reader.h"
#include "editor/tests/recording_sink.h"

namespace tavel::editor {
namespace {

// Parses the RTF and returns the sink's description; any failure or reader message fails the
// calling test, with the RTF printed for diagnosis.
std::string ReadBack(const std::string& rtf) {
  RecordingSink sink;
  rtf::StringSource source(rtf);
  auto report = ReadRtf(source, sink);
  EXPECT_TRUE(report.ok());
  if (report.ok()) {
    // An empty message means the reader found nothing to warn about, so every escape in the
    // writer's output was understood.
    EXPECT_EQ(report->Message(), "") << rtf;
  }
  return sink.Document();
}

TEST(RtfWriter, CharactersEscapedByWhatReadersUnderstand) {
  RtfWriter writer("Arial");
  writer.BeginParagraph({});
  // ASCII, RTF's own specials, Windows-1252 bytes, its unassigned bytes, other Unicode.
  writer.Text(u"a\\{}\u00B8\u201C\u0081\u0B95\t\u2028", CharFormat{});
  writer.EndParagraph();
  const std::string rtf = writer.Finish();
  EXPECT_NE(rtf.find("a\\\\\\{\\}\\'b8\\'93\\u129\\'81\\u2965?\\tab \\line \\par"), std::string::npos) << rtf;
  EXPECT_EQ(ReadBack(rtf), "<Arial>a\\{}\\u00B8\\u201C\\u0081\\u0B95\\t\\u2028");
}

TEST(RtfWriter, SurrogatePairsAsTwoEscapes) {
  RtfWriter writer("Arial");
  writer.BeginParagraph({});
  writer.Text(u"\U0001F600", CharFormat{});
  writer.EndParagraph();
  const std::string rtf = writer.Finish();
  EXPECT_NE(rtf.find("\\u-10179?\\u-8704?"), std::string::npos) << rtf;
  EXPECT_EQ(ReadBack(rtf), "<Arial>\\uD83D\\uDE00");
}

TEST(RtfWriter, RoundTripOfFormats) {
  RtfWriter writer("Default Font");
  const int tscii = writer.Font("TSCu_Serenka");
  // The font name carries non-ASCII UTF-8 bytes, which must come back in the font table byte for
  // byte.
  const int cafe = writer.Font("Caf\xC3\xA9");

  ParagraphFormat centred;
  centred.alignment = Alignment::kCenter;
  centred.firstIndent = -360;
  centred.leftIndent = 720;
  centred.rightIndent = 144;
  centred.tabStops = {720, 2880};
  writer.BeginParagraph(centred);
  CharFormat bold{tscii, 28, true};
  writer.Text(u"\u00B8\u00A1", bold);
  // Per the expected string, this gives 20 half-points with italic, underline, strike and colour
  // #010203, and no bold.
  CharFormat styled{cafe, 20, false, true, true, true, true, Rgb{1, 2, 3}};
  writer.Text(u"x", styled);
  // An empty CharFormat goes out in the font given to the constructor.
  writer.Text(u"y", CharFormat{});
  writer.EndParagraph();

  ParagraphFormat bullet;
  bullet.bullet = true;
  bullet.pageBreakBefore = true;
  bullet.alignment = Alignment::kRight;
  writer.BeginParagraph(bullet);
  writer.Text(u"b", CharFormat{});
  writer.EndParagraph();
  ParagraphFormat justified;
  justified.alignment = Alignment::kJustify;
  writer.BeginParagraph(justified);
  // A paragraph with no text still keeps its alignment on reading.
  writer.EndParagraph();

  EXPECT_EQ(ReadBack(writer.Finish()),
            "(center fi-360 li720 ri144 tx720 tx2880)<TSCu_Serenka 28hp b>\\u00B8\\u00A1"
            "<Caf\xC3\xA9 20hp i u s #010203>x<Default Font>y | "
            "(right bullet pagebreak)<Default Font>b | (justify)");
}

TEST(RtfWriter, PicturesAsHexAndBack) {
  RtfWriter writer("Arial");
  writer.BeginParagraph({});
  // The length is passed so that the NUL byte stays in the data; the read-back reports all 6
  // bytes.
  Picture png{PictureKind::kPng, std::string("\x89PNG\0\xff", 6), 300, 150};
  writer.InsertPicture(png, CharFormat{});
  // The expected string shows only the PNG, so this picture leaves nothing in what is read back.
  writer.InsertPicture(Picture{PictureKind::kOther, "x", 0, 0}, CharFormat{});
  writer.EndParagraph();
  EXPECT_EQ(ReadBack(writer.Finish()), "[picture png 6 bytes 300x150]");
}

}  // namespace
}  // namespace tavel::editor
