/*
 * Connects the RTF reader and writer to QTextDocument. Reading runs the reader into DocumentSink,
 * which moves a QTextCursor through the document. Each EndParagraph formats the current block and
 * marks it done, and the next text, picture or paragraph end opens a new block first, so no empty
 * block trails the last paragraph. Writing walks the blocks and their fragments, turns Qt formats
 * back into CharFormat and ParagraphFormat through the FromQt overloads, and hands them to
 * RtfWriter. Lengths convert at 15 twips per unit both ways, so 720 twips reads as 48 units and
 * writes back as 720.
 */
#include "editor/qt/text_document_rtf.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>
#include <cmath>
#include <vector>

#include "editor/core/rtf_writer.h"
#include "tavel/files.h"

namespace tavel::editor {
namespace {

// Twips per document unit: 20 twips a point, 4/3 units a point.
constexpr double kTwipsPerUnit = 15.0;

QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Only disc, circle and square lists count as bullets. Blocks of any other list style are written
// as plain paragraphs.
bool IsBulletList(const QTextList* list) {
  if (list == nullptr) return false;
  const auto style = list->format().style();
  return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
         style == QTextListFormat::ListSquare;
}

// blockDone_ starts false because the cleared document already holds one empty block, and the
// first paragraph fills that block.
class DocumentSink final : public RichTextSink {
 public:
  explicit DocumentSink(QTextDocument& document) : document_(document), cursor_(&document) {}

  void Fonts(const std::vector<FontInfo>& fonts, int) override {
    families_.clear();
    for (const FontInfo& f : fonts) families_.push_back(QStringList{QString::fromStdString(f.nameUtf8)});
    // The cached Qt format may name a family from the old table, so the cache is dropped.
    formatValid_ = false;
  }

  void Text(std::u16string_view text, const CharFormat& format) override {
    StartBlock();
    cursor_.insertText(ToQString(text), ToQt(format));
  }

  void InsertPicture(const Picture& picture, const CharFormat& format) override {
    StartBlock();
    QImage image;
    if (picture.kind != PictureKind::kOther &&
        image.loadFromData(reinterpret_cast<const uchar*>(picture.data.data()),
                           static_cast<int>(picture.data.size()))) {
      // Each picture gets its own resource name from a counter that starts at 1, e.g.
      // "rtf-picture-1".
      const QString name = QStringLiteral("rtf-picture-%1").arg(++pictures_);
      document_.addResource(QTextDocument::ImageResource, QUrl(name), image);
      QTextImageFormat imageFormat;
      imageFormat.setName(name);
      // Twips become units: 1440 twips is 96 units.
      if (picture.widthTwips > 0) imageFormat.setWidth(picture.widthTwips / kTwipsPerUnit);
      if (picture.heightTwips > 0) imageFormat.setHeight(picture.heightTwips / kTwipsPerUnit);
      cursor_.insertImage(imageFormat);
      return;
    }
    // Pictures Qt cannot draw (metafiles, bitmaps of old formats) stay visible as a mark.
    cursor_.insertText(QStringLiteral("[picture]"), ToQt(format));
  }

  void EndParagraph(const ParagraphFormat& format) override {
    // An empty paragraph that follows a finished one still needs a block of its own.
    StartBlock();
    ApplyBlockFormat(format);
    blockDone_ = true;
  }

  void EndDocument(const ParagraphFormat& format, bool openParagraph) override {
    // Without an open paragraph, the block of the last EndParagraph is already the document's
    // final block.
    if (!openParagraph) return;
    StartBlock();
    ApplyBlockFormat(format);
  }

 private:
  void StartBlock() {
    if (!blockDone_) return;
    // A fresh format, so the new block does not inherit the previous one's list.
    cursor_.insertBlock(QTextBlockFormat(), QTextCharFormat());
    blockDone_ = false;
  }

  void ApplyBlockFormat(const ParagraphFormat& format) {
    // A fresh block format replaces the whole previous one, so no property of an earlier paragraph
    // survives setBlockFormat.
    QTextBlockFormat block;
    switch (format.alignment) {
      case Alignment::kLeft:
        block.setAlignment(Qt::AlignLeft);
        break;
      case Alignment::kCenter:
        block.setAlignment(Qt::AlignHCenter);
        break;
      case Alignment::kRight:
        block.setAlignment(Qt::AlignRight);
        break;
      case Alignment::kJustify:
        block.setAlignment(Qt::AlignJustify);
        break;
    }
    block.setTextIndent(format.firstIndent / kTwipsPerUnit);
    block.setLeftMargin(format.leftIndent / kTwipsPerUnit);
    block.setRightMargin(format.rightIndent / kTwipsPerUnit);
    if (!format.tabStops.empty()) {
      QList<QTextOption::Tab> tabs;
      for (int32_t stop : format.tabStops) tabs.append(QTextOption::Tab(stop / kTwipsPerUnit, QTextOption::LeftTab));
      block.setTabPositions(tabs);
    }
    if (format.pageBreakBefore) block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor_.setBlockFormat(block);
    const int number = cursor_.block().blockNumber();
    if (format.bullet) {
      // Consecutive bullet paragraphs form one list.
      if (list_ != nullptr && listBlock_ == number - 1) {
        list_->add(cursor_.block());
      } else {
        QTextListFormat listFormat;
        listFormat.setStyle(QTextListFormat::ListDisc);
        listFormat.setIndent(0);
        list_ = cursor_.createList(listFormat);
        cursor_.setBlockFormat(ListedFormat(block));
      }
      listBlock_ = number;
    }
  }

  // createList moves the paragraph by the list's indent; the paragraph keeps its own.
  QTextBlockFormat ListedFormat(const QTextBlockFormat& block) {
    // Reads back the format that createList left on the block, so the list membership stays while
    // the margins and indent are set back.
    QTextBlockFormat listed = cursor_.blockFormat();
    listed.setLeftMargin(block.leftMargin());
    listed.setTextIndent(block.textIndent());
    listed.setIndent(0);
    return listed;
  }

  // Returns a reference to the cache, which is valid until the next call. Consecutive runs with an
  // equal format reuse it without building a new Qt format.
  const QTextCharFormat& ToQt(const CharFormat& format) {
    if (formatValid_ && format == lastFormat_) return lastQt_;
    QTextCharFormat qt;
    // A font index outside the table sets no family, so Qt's default font shows.
    if (format.font >= 0 && static_cast<size_t>(format.font) < families_.size()) {
      qt.setFontFamilies(families_[static_cast<size_t>(format.font)]);
    }
    // Half-points become points: 24 gives 12 pt.
    qt.setFontPointSize(format.halfPoints / 2.0);
    qt.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    qt.setFontItalic(format.italic);
    qt.setFontUnderline(format.underline);
    qt.setFontStrikeOut(format.strike);
    if (format.hasColor) qt.setForeground(QColor(format.color.red, format.color.green, format.color.blue));
    lastQt_ = qt;
    lastFormat_ = format;
    formatValid_ = true;
    return lastQt_;
  }

  QTextDocument& document_;
  QTextCursor cursor_;
  std::vector<QStringList> families_;
  bool blockDone_ = false;
  QTextList* list_ = nullptr;
  int listBlock_ = -2;
  int pictures_ = 0;
  CharFormat lastFormat_;
  QTextCharFormat lastQt_;
  bool formatValid_ = false;
};

// Rounds to half-points, e.g. 10.5 pt gives 21. A size of zero or below gives the fallback.
int HalfPoints(double points, int fallback) {
  return points > 0 ? static_cast<int>(std::lround(points * 2)) : fallback;
}

CharFormat FromQt(const QTextCharFormat& qt, RtfWriter& writer, int defaultHalfPoints) {
  CharFormat format;
  const QStringList families = qt.fontFamilies().toStringList();
  // With no family or an empty one, the run keeps font -1, which the writer writes as its default
  // font 0.
  if (!families.isEmpty() && !families.front().isEmpty()) {
    format.font = writer.Font(families.front().toStdString());
  }
  format.halfPoints = HalfPoints(qt.fontPointSize(), defaultHalfPoints);
  // Every weight above Medium counts as bold, DemiBold included.
  format.bold = qt.fontWeight() > QFont::Medium;
  format.italic = qt.fontItalic();
  format.underline = qt.fontUnderline();
  format.strike = qt.fontStrikeOut();
  // A colour is written only when the format sets a brush that paints, so text in the default
  // colour gets no \cf.
  if (qt.hasProperty(QTextFormat::ForegroundBrush) && qt.foreground().style() != Qt::NoBrush) {
    const QColor c = qt.foreground().color();
    format.hasColor = true;
    format.color = Rgb{static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                       static_cast<uint8_t>(c.blue())};
  }
  return format;
}

ParagraphFormat FromQt(const QTextBlock& block) {
  const QTextBlockFormat qt = block.blockFormat();
  ParagraphFormat format;
  const Qt::Alignment h = qt.alignment() & Qt::AlignHorizontal_Mask;
  // The flags are tested in this order. Anything else, including AlignLeft or no flag, stays left.
  if (h & Qt::AlignHCenter) {
    format.alignment = Alignment::kCenter;
  } else if (h & Qt::AlignRight) {
    format.alignment = Alignment::kRight;
  } else if (h & Qt::AlignJustify) {
    format.alignment = Alignment::kJustify;
  }
  // Units become twips with rounding, e.g. 12.5 units gives 188.
  format.firstIndent = static_cast<int32_t>(std::lround(qt.textIndent() * kTwipsPerUnit));
  format.leftIndent = static_cast<int32_t>(std::lround(qt.leftMargin() * kTwipsPerUnit));
  format.rightIndent = static_cast<int32_t>(std::lround(qt.rightMargin() * kTwipsPerUnit));
  for (const QTextOption::Tab& tab : qt.tabPositions()) {
    format.tabStops.push_back(static_cast<int32_t>(std::lround(tab.position * kTwipsPerUnit)));
  }
  format.pageBreakBefore = (qt.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) != 0;
  format.bullet = IsBulletList(block.textList());
  return format;
}

// The resource may be stored as a QImage or a QPixmap. Either way it is re-encoded as PNG, so the
// writer only ever receives PNG data here.
bool PictureOf(const QTextDocument& document, const QTextImageFormat& format, Picture& picture) {
  const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(format.name()));
  QImage image;
  if (resource.canConvert<QImage>()) image = resource.value<QImage>();
  if (image.isNull() && resource.canConvert<QPixmap>()) image = resource.value<QPixmap>().toImage();
  if (image.isNull()) return false;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return false;
  picture.kind = PictureKind::kPng;
  picture.data.assign(png.constData(), static_cast<size_t>(png.size()));
  // Without a size in the format, the pixel size is taken as units: 100 pixels gives 1500 twips.
  const double width = format.width() > 0 ? format.width() : image.width();
  const double height = format.height() > 0 ? format.height() : image.height();
  picture.widthTwips = static_cast<int32_t>(std::lround(width * kTwipsPerUnit));
  picture.heightTwips = static_cast<int32_t>(std::lround(height * kTwipsPerUnit));
  return true;
}

}  // namespace

Result<ReadReport> ReadRtf(rtf::ByteSource& source, QTextDocument& document) {
  const bool undo = document.isUndoRedoEnabled();
  // Undo is off while the content is replaced and restored afterwards, so the load is not an
  // undoable step. The edit block groups all insertions into one change.
  document.setUndoRedoEnabled(false);
  document.clear();
  DocumentSink sink(document);
  QTextCursor batch(&document);
  batch.beginEditBlock();
  auto report = editor::ReadRtf(source, sink);
  batch.endEditBlock();
  document.setUndoRedoEnabled(undo);
  return report;
}

Result<ReadReport> ReadRtfFile(const std::filesystem::path& path, QTextDocument& document) {
  rtf::FileSource source;
  // An open error returns before the document is cleared, so the document stays as it was.
  if (auto opened = source.Open(path); !opened) return opened.error();
  return ReadRtf(source, document);
}

std::string WriteRtf(const QTextDocument& document) {
  const QFont defaultFont = document.defaultFont();
  RtfWriter writer(defaultFont.family().toStdString());
  // Runs without their own size get the default font's size, or 24 half-points (12 pt) when that
  // font has no point size.
  const int defaultHalfPoints = HalfPoints(defaultFont.pointSizeF(), 24);
  std::u16string text;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    writer.BeginParagraph(FromQt(block));
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat qt = fragment.charFormat();
      const CharFormat format = FromQt(qt, writer, defaultHalfPoints);
      if (qt.isImageFormat()) {
        Picture picture;
        if (PictureOf(document, qt.toImageFormat(), picture)) {
          // A fragment of length n holds n images with the same format, and each one is written.
          for (int i = 0; i < fragment.length(); ++i) writer.InsertPicture(picture, format);
        } else {
          // An image whose resource cannot be turned into a picture is written as the same
          // "[picture]" mark the reader uses.
          writer.Text(u"[picture]", format);
        }
        continue;
      }
      const QString fragmentText = fragment.text();
      // The buffer is reused for every fragment, avoiding a new string per run.
      text.assign(reinterpret_cast<const char16_t*>(fragmentText.utf16()),
                  static_cast<size_t>(fragmentText.size()));
      writer.Text(text, format);
    }
    writer.EndParagraph();
  }
  return writer.Finish();
}

Status WriteRtfFile(const QTextDocument& document, const std::filesystem::path& path) {
  return WriteFileAtomically(path, WriteRtf(document));
}

}  // namespace tavel::editor
