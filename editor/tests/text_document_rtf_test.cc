/*
 * Tests the adapter between RTF and QTextDocument: ReadRtf fills a document, DescribeDocument
 * turns it into a compact string, and WriteRtf or WriteRtfFile write it out for a second read. The
 * fixture creates one QGuiApplication for the whole suite, since Qt's font and image code needs a
 * GUI application. Load keeps the reader's message in message_ for tests that check warnings. Most
 * tests start from kHeader, which supplies the font and colour tables that their bodies refer to,
 * then append the body and the final closing brace.
 */
#include "editor/qt/text_document_rtf.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor/tests/document_description.h"
#include "tavel/files.h"

namespace tavel::editor {
namespace {

class TextDocumentRtf : public testing::Test {
 protected:
  // Qt needs argc and argv to stay valid as long as the application lives, so they are static just
  // like the application, which is built on the first call.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "editor_rtf_document_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
  }

  // Returns the document's description, so that tests compare a whole document as one string;
  // message_ is only updated when the read succeeds.
  std::string Load(const std::string& rtf, QTextDocument& document) {
    rtf::StringSource source(rtf);
    auto report = ReadRtf(source, document);
    EXPECT_TRUE(report.ok());
    if (report.ok()) message_ = report->Message();
    return DescribeDocument(document);
  }

  // Kept from the last successful Load, so a test must read it before loading again.
  std::string message_;
};

// Font 0 is Arial and font 1 is TSCu_Serenka with character set 2; the colour table's entry 0 is
// empty, so \cf1 means red 200, green 0, blue 10, shown as #c8000a.
constexpr char kHeader[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset2 TSCu_Serenka;}}"
    "{\\colortbl;\\red200\\green0\\blue10;}";

// Every property the reader gives, as the document shows it.
TEST_F(TextDocumentRtf, FragmentsGiveDocumentProperties) {
  // Each body is read into a fresh document, so the cases cannot affect one another.
  const struct {
    const char* body;
    // Description syntax: paragraph formats in parentheses, runs in angle brackets with font,
    // half-point size and styles, and " | " between paragraphs.
    const char* expected;
  } kCases[] = {
      {"\\f1\\fs20 \\'b8\\'a1 {\\b\\i\\ul\\strike\\cf1 x}\\par",
       "<TSCu_Serenka 20hp>\\u00B8\\u00A1 <TSCu_Serenka 20hp b i u s #c8000a>x"},
      {"\\pard\\qc\\fi-360\\li720\\ri1440\\tx2880 a\\tab b\\par\\pard\\qr c\\par\\pard\\qj d\\par",
       "(center fi-360 li720 ri1440 tx2880)<Arial>a\\tb | (right)<Arial>c | (justify)<Arial>d"},
      {"a\\line b\\page c", "<Arial>a\\u2028b | (pagebreak)<Arial>c"},
      {"\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt}\\li720 a\\par b\\par\\pard c\\par{\\listtext \\'95}d\\par",
       "(li720 bullet)<Arial>a | (li720 bullet)<Arial>b | <Arial>c | (bullet)<Arial>d"},
      {"{\\pict\\wmetafile8 0102}\\par", "<Arial>[picture]"},
  };
  for (const auto& c : kCases) {
    QTextDocument document;
    // The header and the closing brace make each body a complete document.
    EXPECT_EQ(Load(kHeader + std::string(c.body) + "}", document), c.expected) << c.body;
  }
}

TEST_F(TextDocumentRtf, ConsecutiveBulletsShareOneListAndPlainParagraphsLeaveIt) {
  QTextDocument document;
  // a and b each carry a bullet group, \pard makes c plain, and d follows a plain paragraph.
  Load(std::string(kHeader) + "{\\*\\pn\\pnlvlblt}a\\par{\\*\\pn\\pnlvlblt}b\\par\\pard c\\par{\\*\\pn\\pnlvlblt}d\\par}",
       document);
  const QTextBlock a = document.findBlockByNumber(0);
  const QTextBlock b = document.findBlockByNumber(1);
  const QTextBlock c = document.findBlockByNumber(2);
  const QTextBlock d = document.findBlockByNumber(3);
  ASSERT_NE(a.textList(), nullptr);
  // Adjacent bullet paragraphs share one QTextList.
  EXPECT_EQ(a.textList(), b.textList());
  EXPECT_EQ(c.textList(), nullptr);
  ASSERT_NE(d.textList(), nullptr);
  // The plain paragraph c ends the first list, so d starts a new one.
  EXPECT_NE(d.textList(), a.textList());
}

// A document with everything the writer knows, read, written and read again.
TEST_F(TextDocumentRtf, WriteThenReadGivesTheSameDocument) {
  const std::string rtf = std::string(kHeader) +
                          "\\pard\\qc\\fi-200\\li400\\ri300\\tx1000\\tx2000\\f1\\fs28 \\'b8\\'a1\\ldblquote "
                          "\\b bold\\b0\\tab{\\i\\cf1 it}\\u2965?\\line x\\par"
                          "\\pard\\qr\\pagebb{\\ul under}{\\strike gone}\\par"
                          "\\pard{\\*\\pn\\pnlvlblt}\\fi-360\\li720 item\\par\\pard\\par\\pard\\qj end}";
  QTextDocument first;
  // The first reading's description is the reference, so the test checks what survives writing,
  // not the reader itself.
  const std::string expected = Load(rtf, first);
  ASSERT_EQ(message_, "");
  QTextDocument second;
  // WriteRtf(first) must give a document with the same description and the same plain text.
  EXPECT_EQ(Load(WriteRtf(first), second), expected);
  EXPECT_EQ(second.toPlainText(), first.toPlainText());
}

// Text typed into the editor has no font of its own: it is written in the document's font.
TEST_F(TextDocumentRtf, TypedTextTakesTheDocumentFont) {
  QTextDocument document;
  // 10 points shows up after reading as 20hp, since RTF sizes are in half-points.
  document.setDefaultFont(QFont("TSCu_Serenka", 10));
  QTextCursor cursor(&document);
  cursor.insertText(QString::fromUtf16(u"\u00B8\u00A1\u201C"));
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  // The text before this went in with no char format of its own, so it has only the document's
  // default font.
  cursor.insertText("b", bold);
  cursor.insertBlock();
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  cursor.setBlockFormat(centred);
  // An empty char format leaves this text on the document font as well.
  cursor.insertText("c", QTextCharFormat());

  const std::string rtf = WriteRtf(document);
  // The 8-bit font's bytes go out as bytes.
  EXPECT_NE(rtf.find("\\'b8\\'a1\\'93"), std::string::npos) << rtf;
  QTextDocument read;
  EXPECT_EQ(Load(rtf, read),
            "<TSCu_Serenka 20hp>\\u00B8\\u00A1\\u201C<TSCu_Serenka 20hp b>b | (center)<TSCu_Serenka 20hp>c");
}

TEST_F(TextDocumentRtf, DoubleQuoteWordKeepsByte0x93OfTheTamilFont) {
  QTextDocument document;
  // \ldblquote in the TSCu_Serenka font is read as U+201C.
  EXPECT_EQ(Load(std::string(kHeader) + "\\f1 \\ldblquote \\'b8\\ldblquote\\par}", document),
            "<TSCu_Serenka>\\u201C\\u00B8\\u201C");
  const std::string rtf = WriteRtf(document);
  EXPECT_NE(rtf.find("\\'93\\'b8\\'93"), std::string::npos) << rtf;
  EXPECT_EQ(rtf.find("\\u8220"), std::string::npos) << rtf;
}

TEST_F(TextDocumentRtf, PicturesShownAndWrittenBack) {
  // A real PNG is built so that the reader can decode it and report the pixel size 6x4 apart from
  // the display size.
  QImage image(6, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "PNG"));
  // \picwgoal and \pichgoal give the size the picture is shown at; the hex data follows after the
  // space.
  std::string rtf = std::string(kHeader) + "a{\\pict\\pngblip\\picwgoal300\\pichgoal150 ";
  rtf += png.toHex().toStdString() + "}b\\par}";

  QTextDocument document;
  // The picture sits between the two runs, and its shown size 300x150 is kept apart from its pixel
  // size.
  EXPECT_EQ(Load(rtf, document), "<Arial>a[image 6x4 shown 300x150]<Arial>b");
  QTextDocument again;
  // Writing and reading again keeps both the image and its display size.
  EXPECT_EQ(Load(WriteRtf(document), again), "<Arial>a[image 6x4 shown 300x150]<Arial>b");
}

TEST_F(TextDocumentRtf, DamagedDocumentLoadsWhatCouldBeRead) {
  QTextDocument document;
  // The document ends with two groups open: the outer \rtf1 group and the {\b group.
  const std::string rtf = std::string(kHeader) + "a\\par{\\b b";
  EXPECT_EQ(Load(rtf, document), "<Arial>a | <Arial b>b");
  // The byte position reported is the end of the input, and the text read before the damage is
  // kept.
  EXPECT_EQ(message_, "The document is damaged: the document ends inside 2 open groups at byte " +
                          std::to_string(rtf.size()) + ". What could be read has been loaded.");
}

TEST_F(TextDocumentRtf, FilesReadAndWritten) {
  // A directory of its own under the temp folder, removed at the end.
  const auto dir = std::filesystem::temp_directory_path() / "editor_rtf_document_tests";
  std::filesystem::create_directories(dir);
  QTextDocument document;
  Load(std::string(kHeader) + "\\qc\\f1 \\'b8\\par}", document);
  // The .qrt extension still gets RTF, because WriteRtfFile is called directly.
  ASSERT_TRUE(WriteRtfFile(document, dir / "doc.qrt").ok());
  QTextDocument read;
  auto report = ReadRtfFile(dir / "doc.qrt", read);
  ASSERT_TRUE(report.ok());
  EXPECT_EQ(DescribeDocument(read), "(center)<TSCu_Serenka>\\u00B8");

  auto missing = ReadRtfFile(dir / "missing.rtf", read);
  ASSERT_FALSE(missing.ok());
  // The error for a missing file names the file.
  EXPECT_NE(missing.error().message.find("missing.rtf"), std::string::npos);
  // A failed write leaves no file and says so.
  EXPECT_FALSE(WriteRtfFile(document, dir / "no-such-folder" / "x.rtf").ok());
  // Removes the written file and the folder even though some checks above were non-fatal.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavel::editor
