// 8-bit Tamil text in Qt widgets: each byte shown as its Windows-1252 character in the
// suite's font for the encoding, and read back as the same byte. Every window goes
// through here, so no window maps bytes itself.
#pragma once

#include <QFont>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

class QLineEdit;
class QTextEdit;
class QWidget;

namespace tavel::ui {

QString EightBitToQString(std::string_view bytes);
// Nothing when the text holds a character that stands for no byte.
std::optional<std::string> QStringToEightBit(const QString& text);

// The font that shows an encoding's text: the generated 8-bit family for encodings 1
// to 5, the desktop's font otherwise (Qt falls back to its Tamil font for Unicode).
// `pointSize` 0 keeps the application's size.
QFont FontForEncoding(int encoding, int pointSize = 0);

// Shows text of an encoding in a field: bytes for the 8-bit encodings, UTF-8 for Unicode
// (6 and above) and romanised text; the field gets the encoding's font.
void SetEncodedText(QLineEdit* field, std::string_view text, int encoding);
void SetEncodedText(QTextEdit* field, std::string_view text, int encoding);
// The field's text in its encoding: bytes again for the 8-bit encodings (characters that
// stand for no byte are dropped, which typing cannot produce), UTF-8 otherwise.
std::string EncodedText(const QLineEdit* field, int encoding);
std::string EncodedText(const QTextEdit* field, int encoding);

}  // namespace tavel::ui
