// Small byte-string helpers the mailer's file formats share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavel::webmailer {

// Splits text into lines the way the mailer's files are read: CR LF, LF and a lone CR each
// end a line; a final line end adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);

// Joins lines with CR LF between them (none after the last).
std::string JoinLines(const std::vector<std::string>& lines);

// Removes blanks and control characters (bytes up to 32) from both ends.
std::string_view Trim(std::string_view text);

}  // namespace tavel::webmailer
