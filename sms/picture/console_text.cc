/*
 * Builds the romanise request text from the four Tamil lines, writes it to the temporary folder,
 * and splits the console's first argument into picture mode and a path.
 */
#include "sms/picture/console_text.h"

#include "tavel/files.h"

namespace tavel::sms {

Result<std::string> RomaniseRequestText(const TamilLines& lines) {
  std::string text;
  for (const auto& line : lines) {
    if (line.empty()) continue;
    text += line;
    text += ' ';
  }
  // This is checked only after the loop, so the error comes only when all four lines are empty.
  if (text.empty()) return Error{std::string(kNothingToRomanise)};
  return text;
}

Status WriteRomaniseRequest(const std::filesystem::path& temporaryFolder, const TamilLines& lines) {
  auto text = RomaniseRequestText(lines);
  if (!text) return text.error();
  return WriteFileAtomically(temporaryFolder / kRomaniseFileName, *text);
}

PictureArgument ParsePictureArgument(std::string_view firstArgument) {
  if (firstArgument.size() < 2 || firstArgument[0] != '-' || firstArgument[1] != 'p') return {};
  return {true, std::string(firstArgument.substr(2))};
}

}  // namespace tavel::sms
