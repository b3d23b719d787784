// Which font shows text of an encoding: the suite's generated 8-bit families for the
// 8-bit Tamil encodings; Unicode and romanised text use the desktop's fonts.
#pragma once

#include <string_view>

namespace tavel::ui {

// The family for encodings 1 to 5 ("Tavel-Text", "TSCu_Serenka", ...); empty for the
// others, which the desktop's own fonts show.
std::string_view EightBitFamily(int encoding);

// Whether an encoding's text is bytes that only its own font shows as Tamil.
constexpr bool IsEightBitTamil(int encoding) { return encoding >= 1 && encoding <= 5; }

// A family that every font load of the suite brings: when the desktop has it, the
// control panel's session fonts are in place.
inline constexpr std::string_view kSuiteMarkerFamily = "Tavel-Text";

}  // namespace tavel::ui
