// Tamil text between the suite's encodings and UTF-8, for showing it in windows: the
// suite's own captions are kept as Tavel bytes and shown as Unicode, and sample texts
// are spelled in every 8-bit encoding. The conversion runs through the matrices the
// engine's character tables generate, so a caption reads as the engine would type it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavel::ui {

// Text in an encoding with a character table (0 romanised ... 6 Unicode Tamil) as UTF-8.
// For encoding 6 the input is UTF-8 already and comes back unchanged. ASCII stays
// itself; nothing for encodings without a table.
std::optional<std::string> TamilToUtf8(std::string_view bytes, int encoding);

// UTF-8 Tamil text spelled in an encoding with a character table; nothing when the text
// is not valid UTF-8, holds characters that are neither ASCII nor Tamil, or the encoding
// has no table.
std::optional<std::string> Utf8ToTamil(std::string_view utf8, int encoding);

// A caption stored as Tavel bytes, ready for a label.
std::string Caption(std::string_view tavelBytes);

}  // namespace tavel::ui
