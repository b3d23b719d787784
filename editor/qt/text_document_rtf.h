// RTF in and out of a QTextDocument, on the editor's RTF reader and writer.
#pragma once

#include <filesystem>
#include <string>

#include "editor/core/rtf_reader.h"
#include "rtfconv/rtf_stream.h"
#include "tavel/result.h"

class QTextDocument;

namespace tavel::editor {

// Replaces the document's content with the RTF read from `source`. Sizes and indents keep
// the page's proportions: a point is 4/3 of a document unit, as on a 96 dpi screen.
Result<ReadReport> ReadRtf(rtf::ByteSource& source, QTextDocument& document);
Result<ReadReport> ReadRtfFile(const std::filesystem::path& path, QTextDocument& document);

std::string WriteRtf(const QTextDocument& document);
// The file is replaced only once the whole document is written.
Status WriteRtfFile(const QTextDocument& document, const std::filesystem::path& path);

}  // namespace tavel::editor
