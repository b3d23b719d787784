// Writes a document as RTF: the caller hands it paragraph by paragraph, and the font and
// colour tables are built from what the runs use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/core/rich_text.h"

namespace tavel::editor {

class RtfWriter {
 public:
  // Font 0 is the document's default font, used by runs whose font is -1.
  explicit RtfWriter(std::string_view defaultFontUtf8);

  // The index of a font for CharFormat::font, adding it on first use.
  int Font(std::string_view nameUtf8);

  void BeginParagraph(const ParagraphFormat& format);
  void Text(std::u16string_view text, const CharFormat& format);
  // PNG and JPEG pictures are written; other kinds cannot be and are left out.
  void InsertPicture(const Picture& picture, const CharFormat& format);
  void EndParagraph();

  // The whole document; the writer is spent afterwards.
  std::string Finish();

 private:
  int Color(const Rgb& color);
  void WriteFormat(const CharFormat& format);

  std::vector<FontInfo> fonts_;
  std::vector<Rgb> colors_;
  std::string body_;
  CharFormat written_;
  bool formatWritten_ = false;
  int symbolFont_ = -1;
};

}  // namespace tavel::editor
