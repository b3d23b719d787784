// Records what the RTF reader reports as one line of text, so a test states a whole
// document in a string: paragraphs are separated by " | ", a paragraph's format comes
// first in parentheses, each run is preceded by its format in angle brackets.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "editor/core/rich_text.h"
#include "tavel/utf.h"

namespace tavel::editor {

inline std::string DescribeText(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else if (c == u'\t') {
      out.append("\\t");
    } else {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
      out.append(buffer);
    }
  }
  return out;
}

// The font prints as its name, or as "default" when the index is negative or past the table. Only
// what differs from plain 12 point text is added, in the fixed order size, b, i, u, s, colour.
inline std::string DescribeChars(const CharFormat& f, const std::vector<FontInfo>& fonts) {
  std::string out = "<";
  out += f.font >= 0 && static_cast<size_t>(f.font) < fonts.size() ? fonts[static_cast<size_t>(f.font)].nameUtf8
                                                                   : std::string("default");
  // 24 half-points, 12 points, is left out, so most runs show just their font.
  if (f.halfPoints != 24) out += " " + std::to_string(f.halfPoints) + "hp";
  if (f.bold) out += " b";
  if (f.italic) out += " i";
  if (f.underline) out += " u";
  if (f.strike) out += " s";
  if (f.hasColor) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, " #%02x%02x%02x", f.color.red, f.color.green, f.color.blue);
    out += buffer;
  }
  return out + ">";
}

// Items are joined by single blanks in a fixed order. A paragraph with no settings gives an empty
// string, not "()", so plain paragraphs show only their runs.
inline std::string DescribeParagraph(const ParagraphFormat& p) {
  std::string out;
  const auto add = [&out](const std::string& item) { out += (out.empty() ? "" : " ") + item; };
  if (p.alignment == Alignment::kCenter) add("center");
  if (p.alignment == Alignment::kRight) add("right");
  if (p.alignment == Alignment::kJustify) add("justify");
  if (p.firstIndent != 0) add("fi" + std::to_string(p.firstIndent));
  if (p.leftIndent != 0) add("li" + std::to_string(p.leftIndent));
  if (p.rightIndent != 0) add("ri" + std::to_string(p.rightIndent));
  // The stops print in the order the format holds them. The reader test expects tx720 before
  // tx1440 although the source lists them the other way round.
  for (int32_t t : p.tabStops) add("tx" + std::to_string(t));
  if (p.bullet) add("bullet");
  if (p.pageBreakBefore) add("pagebreak");
  return out.empty() ? out : "(" + out + ")";
}

// Text appends described runs to the open paragraph. EndParagraph prefixes the paragraph's format
// and stores it, and Document joins the stored paragraphs with " | ".
class RecordingSink final : public RichTextSink {
 public:
  void Fonts(const std::vector<FontInfo>& fonts, int defaultFont) override {
    fonts_ = fonts;
    defaultFont_ = defaultFont;
  }
  void Text(std::u16string_view text, const CharFormat& format) override {
    current_ += DescribeChars(format, fonts_) + DescribeText(text);
  }
  void InsertPicture(const Picture& picture, const CharFormat&) override {
    // The kind's numeric value indexes this array, so its order must follow the kind's values.
    static const char* const kKinds[] = {"png", "jpeg", "other"};
    current_ += "[picture " + std::string(kKinds[static_cast<int>(picture.kind)]) + " " +
                std::to_string(picture.data.size()) + " bytes " + std::to_string(picture.widthTwips) +
                "x" + std::to_string(picture.heightTwips) + "]";
    // Whole pictures are kept so tests can check the decoded bytes, not just the count in the
    // description.
    pictures_.push_back(picture);
  }
  void EndParagraph(const ParagraphFormat& format) override {
    paragraphs_.push_back(DescribeParagraph(format) + current_);
    current_.clear();
  }
  void EndDocument(const ParagraphFormat& format, bool open) override {
    // A last paragraph with no paragraph mark is still recorded when the reader reports it open.
    if (open) EndParagraph(format);
  }

  std::string Document() const {
    std::string out;
    for (size_t i = 0; i < paragraphs_.size(); ++i) out += (i == 0 ? "" : " | ") + paragraphs_[i];
    return out;
  }
  const std::vector<FontInfo>& fonts() const { return fonts_; }
  int defaultFont() const { return defaultFont_; }
  const std::vector<Picture>& pictures() const { return pictures_; }

 private:
  std::vector<FontInfo> fonts_;
  int defaultFont_ = -1;
  std::vector<std::string> paragraphs_;
  std::string current_;
  std::vector<Picture> pictures_;
};

}  // namespace tavel::editor
