// The passage editor's plain text files: the passage text saved to, or loaded from, a
// text file of its own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tavel/result.h"

namespace tavel::quiz {

// The passage's lines, each ended by CR LF.
std::string PassageFileText(std::string_view passage_text);
// A text file's lines (CR LF or LF ends) as passage text, lines separated by '\n'.
std::string PassageFromFileText(std::string_view file_text);

// "Error opening file " + path on failure; the old file survives a failed save.
Status SavePassageFile(const std::filesystem::path& path, std::string_view passage_text);
Result<std::string> LoadPassageFile(const std::filesystem::path& path);

}  // namespace tavel::quiz
