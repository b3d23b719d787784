// Whether a path is edited as plain text or as rich text.
#pragma once

#include <string_view>

namespace tavel::editor {

enum class DocumentMode { kPlain, kRich };

// Plain when the path holds ".TXT", ".QTF" or ".HTM" anywhere, whatever the case (so
// "notes.html" and "report.txt.rtf" too); rich (RTF) otherwise.
DocumentMode ModeForPath(std::string_view path);

}  // namespace tavel::editor
