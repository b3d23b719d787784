/*
 * Moves 8-bit Tamil text in and out of Qt fields by mapping each byte to its Windows-1252
 * character and back; every other encoding passes through as UTF-8. Setting text first gives the
 * field the encoding's font at the field's current point size, then decodes the text into it.
 * Reading text encodes the widget's current string, and for the 8-bit encodings it silently drops
 * characters that stand for no byte. QStringToEightBit instead fails the whole string on such a
 * character.
 */
#include "ui/text8.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextEdit>

#include "tavel/cp1252.h"
#include "ui/core/encoding_fonts.h"

namespace tavel::ui {
namespace {

// Encodings 0 to 5 are the 8-bit ones, and every other value, negative ones included, is handled
// as UTF-8.
bool IsEightBit(int encoding) { return encoding >= 0 && encoding <= 5; }

QString Decode(std::string_view text, int encoding) {
  return IsEightBit(encoding) ? EightBitToQString(text)
                              : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Encode(const QString& text, int encoding) {
  if (!IsEightBit(encoding)) return text.toStdString();
  std::string bytes;
  bytes.reserve(static_cast<size_t>(text.size()));
  for (QChar ch : text) {
    if (auto b = UnicodeToCp1252(ch.unicode())) bytes.push_back(static_cast<char>(*b));
  }
  return bytes;
}

}  // namespace

QString EightBitToQString(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  // Each byte is read as unsigned so that bytes above 0x7F do not turn negative, and becomes
  // exactly one UTF-16 unit, so the string length equals the byte count.
  for (char b : bytes) text.append(QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(b)))));
  return text;
}

std::optional<std::string> QStringToEightBit(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(text.size()));
  for (QChar ch : text) {
    auto b = UnicodeToCp1252(ch.unicode());
    if (!b) return std::nullopt;
    bytes.push_back(static_cast<char>(*b));
  }
  return bytes;
}

QFont FontForEncoding(int encoding, int pointSize) {
  QFont font = QApplication::font();
  if (const std::string_view family = EightBitFamily(encoding); !family.empty()) {
    font.setFamilies({QString::fromLatin1(family.data(), static_cast<qsizetype>(family.size()))});
    // The 8-bit fonts hold glyphs where other fonts have Latin letters: never let Qt
    // substitute another font for a byte.
    font.setStyleStrategy(QFont::NoFontMerging);
  }
  // A size of zero or less keeps the application font's size.
  if (pointSize > 0) font.setPointSize(pointSize);
  return font;
}

void SetEncodedText(QLineEdit* field, std::string_view text, int encoding) {
  // Only the point size carries over from the field's own font; every other attribute comes from
  // the application font.
  field->setFont(FontForEncoding(encoding, field->font().pointSize()));
  field->setText(Decode(text, encoding));
}

void SetEncodedText(QTextEdit* field, std::string_view text, int encoding) {
  field->setFont(FontForEncoding(encoding, field->font().pointSize()));
  field->setPlainText(Decode(text, encoding));
}

std::string EncodedText(const QLineEdit* field, int encoding) { return Encode(field->text(), encoding); }

std::string EncodedText(const QTextEdit* field, int encoding) {
  // toPlainText() turns no-break spaces (byte A0) into blanks; the raw text keeps them,
  // with paragraph ends as U+2029.
  QString text = field->document()->toRawText();
  // Turns U+2029 paragraph ends back into line feeds, so the bytes read back match the bytes that
  // were set.
  text.replace(QChar::ParagraphSeparator, QChar::LineFeed);
  return Encode(text, encoding);
}

}  // namespace tavel::ui
