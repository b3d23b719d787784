// The formatting the editor keeps for characters and paragraphs, independent of any widget
// toolkit: what the RTF reader reports and what the RTF writer is handed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavel::editor {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

struct FontInfo {
  std::string nameUtf8;
  int charset = 0;  // \fcharset: 0 ANSI, 2 symbol ...
  bool operator==(const FontInfo&) const = default;
};

struct CharFormat {
  int font = -1;        // index into the document's fonts; -1: the document's default font
  int halfPoints = 24;  // RTF measures sizes in half points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool hasColor = false;  // false: the automatic (default) colour
  Rgb color;
  bool operator==(const CharFormat&) const = default;
};

enum class Alignment : uint8_t { kLeft, kCenter, kRight, kJustify };

// Indents and tab stops in twips (1/20 point), as RTF writes them.
struct ParagraphFormat {
  Alignment alignment = Alignment::kLeft;
  int32_t firstIndent = 0;  // of the first line, relative to the left indent
  int32_t leftIndent = 0;
  int32_t rightIndent = 0;
  bool bullet = false;
  bool pageBreakBefore = false;
  std::vector<int32_t> tabStops;
  bool operator==(const ParagraphFormat&) const = default;
};

enum class PictureKind : uint8_t { kPng, kJpeg, kOther };

struct Picture {
  PictureKind kind = PictureKind::kOther;
  std::string data;          // the picture file's bytes (PNG, JPEG) or the raw RTF data
  int32_t widthTwips = 0;    // the size it is shown at, 0 when the document does not say
  int32_t heightTwips = 0;
};

// Text arrives in UTF-16 as the toolkit keeps it; a tab is U+0009 and a line break inside a
// paragraph U+2028.
inline constexpr char16_t kLineSeparator = u'\u2028';

// Receives a document as it is read: the font table once it is complete, then runs of text
// and pictures, each paragraph closed with its format.
class RichTextSink {
 public:
  virtual ~RichTextSink() = default;
  virtual void Fonts(const std::vector<FontInfo>& fonts, int defaultFont) = 0;
  virtual void Text(std::u16string_view text, const CharFormat& format) = 0;
  virtual void InsertPicture(const Picture& picture, const CharFormat& format) = 0;
  virtual void EndParagraph(const ParagraphFormat& format) = 0;
  // The last paragraph, when text follows the last paragraph mark.
  virtual void EndDocument(const ParagraphFormat& format, bool openParagraph) = 0;
};

}  // namespace tavel::editor
