// Helpers of the control panel's commands on selected text: re-wrapping it, and the
// insert-text menu that names files to paste.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavel {

// Re-wraps text: a single line break becomes a blank, a hyphen at a line's end joins the
// word, a blank line (and the control characters after it) is kept and starts a new line,
// and the first blank more than 59 characters after a line's start becomes a line break.
// Line breaks may be CR LF or LF; new ones are CR LF when the text has any, LF otherwise.
// With `utf8`, characters rather than bytes are counted.
std::string WrapSelection(std::string_view text, bool utf8 = false);

inline constexpr std::string_view kInsertMenuFile = "tavel_insert.mnu";
inline constexpr uint16_t kFirstInsertCommand = 49400;
inline constexpr uint16_t kLastInsertCommand = 49499;

// The file name on line `line` (from 1) of an insert-text menu: the part before the first
// blank. Nothing when the menu has no such line or the line names nothing.
std::optional<std::string> InsertTextFileName(std::string_view menu, int line);

// The file an insert-text command (49400-49499) pastes: line (command - 49399) of
// USER_HOME's "tavel_insert.mnu", a file in USER_HOME. Nothing when the menu cannot be
// read, has no such line, or the name leads out of USER_HOME.
std::optional<std::filesystem::path> InsertTextFile(const std::filesystem::path& userHome, uint16_t command);

}  // namespace tavel
