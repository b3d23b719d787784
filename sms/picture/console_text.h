// Small texts of the SMS console: the romanise request file and the "-p" argument.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "tavel/result.h"

namespace tavel::sms {

inline constexpr std::string_view kNothingToRomanise = "No Tamil text to Romanise!";
inline constexpr std::string_view kRomaniseFileName = "mailer_s";

using TamilLines = std::array<std::string, 4>;

// Each non-empty line followed by one blank: the lines become one paragraph. An error
// (kNothingToRomanise) when all four are empty.
Result<std::string> RomaniseRequestText(const TamilLines& lines);

// Writes that text anew to `temporaryFolder`/mailer_s.
Status WriteRomaniseRequest(const std::filesystem::path& temporaryFolder, const TamilLines& lines);

struct PictureArgument {
  bool pictureMode = false;
  std::string picturePath;  // empty when none was given
};

// The first command-line argument: "-p" followed directly by a bitmap path. Only the first
// two characters are tested, and the "p" must be lower case.
PictureArgument ParsePictureArgument(std::string_view firstArgument);

}  // namespace tavel::sms
