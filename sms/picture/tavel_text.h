// Unicode Tamil text (UTF-8) spelled in the 8-bit Tavel encoding, so that lines typed in
// today's programs can be drawn with the picture font.
#pragma once

#include <string>
#include <string_view>

namespace tavel::sms {

// Longest match over the engine's letter tables; ASCII is kept; any other character
// becomes '?'.
std::string TavelFromUtf8(std::string_view utf8);

}  // namespace tavel::sms
