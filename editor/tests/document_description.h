// Describes a QTextDocument in the same one-line form as RecordingSink, read from Qt's own
// formats, so that tests state what the editor shows.
#pragma once

#include <QFont>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>
#include <cmath>
#include <string>

#include "editor/tests/recording_sink.h"

namespace tavel::editor {

// Units become twips with rounding, e.g. 48 units gives 720.
inline int Twips(double units) { return static_cast<int>(std::lround(units * 15)); }

// Builds a ParagraphFormat for each block and a CharFormat for each fragment, and joins the
// paragraphs' descriptions with " | ". It reads more strictly than the writer: alignment must
// equal a single flag, a bullet needs a disc list, bold needs exactly QFont::Bold, and a colour is
// reported whenever the property is present.
inline std::string DescribeDocument(const QTextDocument& document) {
  std::string out;
  bool first = true;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextBlockFormat b = block.blockFormat();
    ParagraphFormat p;
    const auto h = b.alignment() & Qt::AlignHorizontal_Mask;
    if (h == Qt::AlignHCenter) p.alignment = Alignment::kCenter;
    if (h == Qt::AlignRight) p.alignment = Alignment::kRight;
    if (h == Qt::AlignJustify) p.alignment = Alignment::kJustify;
    p.firstIndent = Twips(b.textIndent());
    p.leftIndent = Twips(b.leftMargin());
    p.rightIndent = Twips(b.rightMargin());
    for (const auto& tab : b.tabPositions()) p.tabStops.push_back(Twips(tab.position));
    p.bullet = block.textList() != nullptr && block.textList()->format().style() == QTextListFormat::ListDisc;
    p.pageBreakBefore = b.pageBreakPolicy() == QTextFormat::PageBreak_AlwaysBefore;
    std::string paragraph = DescribeParagraph(p);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat c = fragment.charFormat();
      if (c.isImageFormat()) {
        const QTextImageFormat image = c.toImageFormat();
        // A missing resource converts to a null image, which is described as 0x0. A picture looks
        // like "[image 100x50 shown 1500x750]", with pixel sizes first and twips after.
        const QImage picture = document.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
        paragraph += "[image " + std::to_string(picture.width()) + "x" + std::to_string(picture.height()) +
                     " shown " + std::to_string(Twips(image.width())) + "x" +
                     std::to_string(Twips(image.height())) + "]";
        continue;
      }
      const QStringList families = c.fontFamilies().toStringList();
      std::vector<FontInfo> fonts;
      CharFormat f;
      // Each run gets its own one-entry font table, so a named family is always font 0. A run with
      // no family keeps the default font index.
      if (!families.isEmpty()) {
        fonts.push_back({families.front().toStdString(), 0});
        f.font = 0;
      }
      // An unset size is reported as 0 half-points rather than a default, so a test can tell it
      // apart from a set size.
      f.halfPoints = c.fontPointSize() > 0 ? static_cast<int>(std::lround(c.fontPointSize() * 2)) : 0;
      f.bold = c.fontWeight() == QFont::Bold;
      f.italic = c.fontItalic();
      f.underline = c.fontUnderline();
      f.strike = c.fontStrikeOut();
      if (c.hasProperty(QTextFormat::ForegroundBrush)) {
        const QColor color = c.foreground().color();
        f.hasColor = true;
        f.color = Rgb{static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                      static_cast<uint8_t>(color.blue())};
      }
      const QString text = fragment.text();
      paragraph += DescribeChars(f, fonts) +
                   DescribeText(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                    static_cast<size_t>(text.size())));
    }
    out += (first ? "" : " | ") + paragraph;
    first = false;
  }
  return out;
}

}  // namespace tavel::editor
