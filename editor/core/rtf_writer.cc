/*
 * Builds an RTF document in two parts. The paragraph and run calls append control words and
 * escaped text to body_, while the font and colour tables grow as runs ask for them. Finish then
 * joins the header, both tables and the body. Text and InsertPicture go through WriteFormat, which
 * writes a character format only when it differs from the last one written. Because the tables are
 * emitted only at the end, an index handed out by Font or Color stays valid for the whole
 * document.
 */
#include "editor/core/rtf_writer.h"

#include <algorithm>
#include <cstdio>

#include "tavel/cp1252.h"
#include "tavel/utf.h"

namespace tavel::editor {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Writes a control word with its signed decimal parameter, e.g. word "fi" with -360 gives
// "\fi-360". No delimiter is added, so the caller's next backslash or space has to end the word.
void AppendNumber(std::string& out, std::string_view word, long value) {
  char buffer[32];
  const int n = std::snprintf(buffer, sizeof buffer, "%ld", value);
  out.push_back('\\');
  out.append(word);
  out.append(buffer, static_cast<size_t>(n));
}

// Writes a byte as a hex escape with two lowercase digits, e.g. 0xB7 gives "\'b7".
void AppendHexByte(std::string& out, unsigned char byte) {
  out.append("\\'");
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 15]);
}

// Characters of Windows-1252 go out as their bytes, so that 8-bit Tamil text keeps the
// bytes of its font; everything else as a Unicode escape with "?" for older readers.
void AppendEscaped(std::string& out, std::u16string_view text) {
  // Each UTF-16 unit is handled on its own, so the two halves of a surrogate pair go through the
  // later branches one at a time.
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      // Backslash and braces would otherwise start a control word or a group, so they are written
      // as control symbols.
      if (c == '\\' || c == '{' || c == '}') out.push_back('\\');
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (c == u'\t') {
      out.append("\\tab ");
      continue;
    }
    if (c == kLineSeparator) {
      out.append("\\line ");
      continue;
    }
    const auto byte = UnicodeToCp1252(c);
    if (byte && !(c >= 0x80 && c <= 0x9F)) {
      AppendHexByte(out, *byte);
      continue;
    }
    // Unassigned bytes of the code page (U+0081 ...) and other characters: readers that
    // know Unicode take the escape, the rest the byte or "?".
    AppendNumber(out, "u", static_cast<int16_t>(c));
    if (byte) {
      AppendHexByte(out, *byte);
    } else {
      out.push_back('?');
    }
  }
}

}  // namespace

// Index 0 is taken here, so the \deff0 written by Finish names this font.
RtfWriter::RtfWriter(std::string_view defaultFontUtf8) {
  fonts_.push_back(FontInfo{std::string(defaultFontUtf8), 0});
  body_.reserve(4096);
}

// The search matches only entries of charset 0, so a request for "Symbol" never returns the bullet
// font (charset 2) and adds its own entry instead. A repeated name returns its first index.
int RtfWriter::Font(std::string_view nameUtf8) {
  for (size_t i = 0; i < fonts_.size(); ++i) {
    if (fonts_[i].nameUtf8 == nameUtf8 && fonts_[i].charset == 0) return static_cast<int>(i);
  }
  fonts_.push_back(FontInfo{std::string(nameUtf8), 0});
  return static_cast<int>(fonts_.size() - 1);
}

// Returned indices start at 1 because Finish writes an empty first entry to the colour table. The
// first colour added therefore gets 1, and a repeated colour gets its earlier index.
int RtfWriter::Color(const Rgb& color) {
  const auto it = std::find(colors_.begin(), colors_.end(), color);
  if (it != colors_.end()) return static_cast<int>(it - colors_.begin()) + 1;
  colors_.push_back(color);
  return static_cast<int>(colors_.size());
}

void RtfWriter::BeginParagraph(const ParagraphFormat& format) {
  // \pard resets all paragraph properties, so nothing carries over from the previous paragraph and
  // left alignment needs no control word.
  body_.append("\\pard");
  switch (format.alignment) {
    case Alignment::kLeft:
      break;
    case Alignment::kCenter:
      body_.append("\\qc");
      break;
    case Alignment::kRight:
      body_.append("\\qr");
      break;
    case Alignment::kJustify:
      body_.append("\\qj");
      break;
  }
  if (format.firstIndent != 0) AppendNumber(body_, "fi", format.firstIndent);
  if (format.leftIndent != 0) AppendNumber(body_, "li", format.leftIndent);
  if (format.rightIndent != 0) AppendNumber(body_, "ri", format.rightIndent);
  for (int32_t stop : format.tabStops) AppendNumber(body_, "tx", stop);
  if (format.pageBreakBefore) body_.append("\\pagebb");
  if (format.bullet) {
    if (symbolFont_ < 0) {
      fonts_.push_back(FontInfo{"Symbol", 2});
      symbolFont_ = static_cast<int>(fonts_.size() - 1);
    }
    // The bullet both as its rendered label and as the numbering that makes it one.
    body_.append("{\\pntext");
    AppendNumber(body_, "f", symbolFont_);
    body_.append("\\'b7\\tab}{\\*\\pn\\pnlvlblt");
    AppendNumber(body_, "pnf", symbolFont_);
    body_.append("\\pnindent0{\\pntxtb\\'b7}}");
  } else {
    // The space ends the last control word so that text beginning with a letter or digit is not
    // read as part of it. In the bullet branch, the closing brace does that instead.
    body_.push_back(' ');
  }
}

void RtfWriter::WriteFormat(const CharFormat& format) {
  // written_ is not reset by paragraph calls, so a run in the next paragraph with an unchanged
  // format writes nothing new either.
  if (formatWritten_ && format == written_) return;
  // Complex scripts (Tamil among them) take the associated font, size, bold and italic in
  // other word processors, so both sets are written.
  const int font = format.font < 0 ? 0 : format.font;
  // \plain clears every character property first, so a format that is off is written simply by
  // leaving its control word out.
  body_.append("\\plain\\rtlch");
  AppendNumber(body_, "af", font);
  AppendNumber(body_, "afs", format.halfPoints);
  if (format.bold) body_.append("\\ab");
  if (format.italic) body_.append("\\ai");
  body_.append("\\ltrch");
  AppendNumber(body_, "f", font);
  AppendNumber(body_, "fs", format.halfPoints);
  if (format.bold) body_.append("\\b");
  if (format.italic) body_.append("\\i");
  if (format.underline) body_.append("\\ul");
  if (format.strike) body_.append("\\strike");
  // Color may add the colour to the table here. Its index is final because the table is only
  // written out in Finish.
  if (format.hasColor) AppendNumber(body_, "cf", Color(format.color));
  body_.push_back(' ');
  written_ = format;
  formatWritten_ = true;
}

void RtfWriter::Text(std::u16string_view text, const CharFormat& format) {
  if (text.empty()) return;
  WriteFormat(format);
  AppendEscaped(body_, text);
}

void RtfWriter::InsertPicture(const Picture& picture, const CharFormat& format) {
  if (picture.kind == PictureKind::kOther) return;
  WriteFormat(format);
  // Only PNG and JPEG reach this point, since kOther returned above.
  body_.append(picture.kind == PictureKind::kPng ? "{\\pict\\pngblip" : "{\\pict\\jpegblip");
  if (picture.widthTwips > 0) AppendNumber(body_, "picwgoal", picture.widthTwips);
  if (picture.heightTwips > 0) AppendNumber(body_, "pichgoal", picture.heightTwips);
  body_.append("\r\n");
  size_t column = 0;
  for (char ch : picture.data) {
    const auto b = static_cast<unsigned char>(ch);
    body_.push_back(kHex[b >> 4]);
    body_.push_back(kHex[b & 15]);
    // Breaks the hex data every 64 bytes (128 digits). Readers skip the line breaks inside the
    // picture data.
    if (++column == 64) {
      body_.append("\r\n");
      column = 0;
    }
  }
  body_.append("}");
}

void RtfWriter::EndParagraph() { body_.append("\\par\r\n"); }

std::string RtfWriter::Finish() {
  std::string out;
  out.reserve(body_.size() + 512);
  out.append("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl");
  for (size_t i = 0; i < fonts_.size(); ++i) {
    out.append("{");
    AppendNumber(out, "f", static_cast<long>(i));
    // The Symbol font added for bullets is the only entry with charset 2, and it is declared as
    // \ftech. Every other font is declared as \fnil.
    out.append(fonts_[i].charset == 2 ? "\\ftech" : "\\fnil");
    AppendNumber(out, "fcharset", fonts_[i].charset);
    out.push_back(' ');
    // Font names are escaped like body text. A name that is not valid UTF-8 is written as an empty
    // name.
    const std::u16string name = Utf8ToUtf16(fonts_[i].nameUtf8).value_or(u"");
    AppendEscaped(out, name);
    out.append(";}");
  }
  out.append("}");
  // With no colours, no \cf is ever written, so the table can be left out.
  if (!colors_.empty()) {
    out.append("{\\colortbl;");
    for (const Rgb& c : colors_) {
      AppendNumber(out, "red", c.red);
      AppendNumber(out, "green", c.green);
      AppendNumber(out, "blue", c.blue);
      out.push_back(';');
    }
    out.append("}");
  }
  out.append("\r\n");
  out.append(body_);
  out.append("}\r\n");
  return out;
}

}  // namespace tavel::editor
