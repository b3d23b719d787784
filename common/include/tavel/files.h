// Whole-file reading and writing. Writing never loses the user's file: the new content goes
// to a temporary file in the same folder, is flushed, and only then renamed over the target.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tavel/result.h"

namespace tavel {

Result<std::string> ReadWholeFile(const std::filesystem::path& path);

// Replaces `path` with `content` atomically. On failure the old file is untouched and no
// temporary file is left behind.
Status WriteFileAtomically(const std::filesystem::path& path, std::string_view content);

// The system's text for the current errno, e.g. "No such file or directory".
std::string SystemErrorText(int error_number);

}  // namespace tavel
