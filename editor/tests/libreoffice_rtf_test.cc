// LibreOffice (headless, with a private profile) on both sides of the editor's RTF: its
// documents open in the editor with their text and formatting, and it reads the editor's
// RTF back with the same text and formatting.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>


#include "editor/qt/text_document_rtf.h"
#include "editor/tests/document_description.h"
#include "tavel/files.h"

namespace tavel::editor {
namespace {

class LibreOfficeRtf : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "editor_libreoffice_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
  }

  void SetUp() override {
    ASSERT_TRUE(work_.isValid());
    soffice_ = QStandardPaths::findExecutable("soffice");
    ASSERT_FALSE(soffice_.isEmpty()) << "soffice is not installed (scripts/deps/rtf.txt)";
  }

  QString Path(const QString& name) const { return work_.filePath(name); }

  // Converts `input` into `folder` with the filter `to`; the converted file's path.
  QString Convert(const QString& input, const QString& to, const QString& folder) {
    QProcess soffice;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", Path("home"));
    soffice.setProcessEnvironment(env);
    soffice.setProcessChannelMode(QProcess::MergedChannels);
    soffice.start(soffice_, {"-env:UserInstallation=file://" + Path("profile"), "--headless", "--norestore",
                             "--nolockcheck", "--convert-to", to, "--outdir", Path(folder), input});
    const bool finished = soffice.waitForFinished(240'000);
    const QString log = QString::fromLocal8Bit(soffice.readAll());
    if (!finished) soffice.kill();
    EXPECT_TRUE(finished && soffice.exitCode() == 0) << log.toStdString();
    const QString extension = to.section(':', 0, 0);
    const QString output = Path(folder) + "/" + QFileInfo(input).completeBaseName() + "." + extension;
    EXPECT_TRUE(QFile::exists(output)) << log.toStdString();
    return output;
  }

  static std::string ReadFile(const QString& path) {
    auto content = ReadWholeFile(path.toStdString());
    EXPECT_TRUE(content.ok()) << path.toStdString();
    return content.ok() ? *content : std::string();
  }

  static std::string Describe(const QString& rtfPath, QTextDocument& document) {
    auto report = ReadRtfFile(rtfPath.toStdString(), document);
    EXPECT_TRUE(report.ok());
    if (report.ok()) {
      EXPECT_EQ(report->Message(), "");
    }
    return DescribeDocument(document);
  }

  QTemporaryDir work_;
  QString soffice_;
};

// Tamil in TSCII (TSCu_ font), in Tavel (Tavel font) and in Unicode, as a word processor
// document with bold, italic, sizes and alignment.
TEST_F(LibreOfficeRtf, ItsDocumentOpensWithTextAndAttributes) {
  const char16_t html[] =
      u"<html><head><meta charset=\"utf-8\"></head><body>"
      u"<p style=\"text-align:center\"><span style=\"font-family:'TSCu_Serenka'; font-size:14pt\">"
      u"<b>\u00C5\u00BD\u00B8\u00EC\u00B8\u00F5</b> \u201C\u00B8\u00A1\u201D</span></p>"
      u"<p style=\"text-align:right\"><span style=\"font-family:'Serenka'; font-size:10pt\">"
      u"<i>\u0152\u2018</i> \u0153</span></p>"
      u"<p><span style=\"font-family:'Noto Sans Tamil'; font-size:12pt\">"
      u"\u0BB5\u0BA3\u0B95\u0BCD\u0B95\u0BAE\u0BCD</span></p>"
      u"<p style=\"text-align:center\"><span style=\"font-family:'Noto Sans Tamil'; font-size:16pt\">"
      u"<b><i>\u0B89\u0BB2\u0B95\u0BAE\u0BCD</i></b></span></p>"
      u"</body></html>";
  QFile file(Path("tamil.html"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QString::fromUtf16(html).toUtf8());
  file.close();

  const QString odt = Convert(Path("tamil.html"), "odt", "odt");
  const QString rtf = Convert(odt, "rtf", "rtf");
  QTextDocument document;
  EXPECT_EQ(Describe(rtf, document),
            "(center)<TSCu_Serenka 28hp b>\\u00C5\\u00BD\\u00B8\\u00EC\\u00B8\\u00F5"
            "<TSCu_Serenka 28hp> \\u201C\\u00B8\\u00A1\\u201D | "
            "(right)<Serenka 20hp i>\\u0152\\u2018<Serenka 20hp> \\u0153 | "
            "<Noto Sans Tamil>\\u0BB5\\u0BA3\\u0B95\\u0BCD\\u0B95\\u0BAE\\u0BCD | "
            "(center)<Noto Sans Tamil 32hp b i>\\u0B89\\u0BB2\\u0B95\\u0BAE\\u0BCD");
}

// The editor's RTF of a document with every kind of formatting, read by LibreOffice as
// text and as a document it writes out again.
TEST_F(LibreOfficeRtf, ItReadsTheEditorsDocument) {
  QTextDocument original;
  const std::string expected =
      Describe(QString(TAVEL_TEST_FIXTURES) + "/tamil_formats.rtf", original);
  ASSERT_NE(expected, "");
  const QString ours = Path("ours.rtf");
  ASSERT_TRUE(WriteRtfFile(original, ours.toStdString()).ok());

  // As text: paragraph by paragraph; list paragraphs carry their bullet label in front.
  const QString text = QString::fromUtf8(ReadFile(Convert(ours, "txt:Text (encoded):UTF8", "txt")));
  QStringList lines = text.split('\n');
  if (!lines.isEmpty() && lines.front().startsWith(QChar(0xFEFF))) lines.front().remove(0, 1);
  int line = 0;
  for (QTextBlock block = original.begin(); block.isValid(); block = block.next(), ++line) {
    ASSERT_LT(line, lines.size());
    QString got = lines[line];
    got.remove('\r');
    if (block.textList() != nullptr) got = got.trimmed().remove(0, 1).trimmed();
    EXPECT_EQ(got.toStdString(), block.text().toStdString()) << "paragraph " << line;
  }

  // As a document: what it writes of ours reads as ours did.
  QTextDocument again;
  EXPECT_EQ(Describe(Convert(ours, "rtf", "rtf"), again), expected);
}

}  // namespace
}  // namespace tavel::editor
