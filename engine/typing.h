// Typing a run of US key characters into a plain text buffer: what an application would show.
// Used by the command-line typing tool and by tests; not a hot path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/composer.h"

namespace tavel::engine {

// Applies one edit to `text`: erase (never more than there is), then insert. A passed-on key
// appends `passedCharacter` when it has one (0 for keys that type nothing).
void ApplyEdit(std::u16string& text, const KeyEdit& edit, char16_t passedCharacter);

// Presses the key of every character of `keys` in turn and applies the edits to `text`.
// Returns the first character that no US key types (nothing is typed from there on).
std::optional<char32_t> TypeKeys(Composer& composer, std::string_view keys, int encoding,
                                 int layout, std::u16string& text);

// Units of 8-bit encodings back to their bytes (each unit holds one byte value).
std::string UnitsToBytes(std::u16string_view units);

}  // namespace tavel::engine
