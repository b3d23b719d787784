/*
 * Replays key characters through a Composer and applies each edit to a UTF-16 buffer, giving the
 * text an application would show; UnitsToBytes turns units of 8-bit encodings back into their
 * bytes.
 */
#include "engine/typing.h"

#include <algorithm>

namespace tavel::engine {

void ApplyEdit(std::u16string& text, const KeyEdit& edit, char16_t passedCharacter) {
  if (edit.passThrough) {
    if (passedCharacter != 0) text.push_back(passedCharacter);
    return;
  }
  // The erase is clamped to the buffer length: erasing 3 units from a 2-unit buffer leaves it
  // empty instead of underflowing.
  if (edit.replace) text.resize(text.size() - std::min<std::size_t>(edit.eraseUnits, text.size()));
  text.append(edit.text());
}

std::optional<char32_t> TypeKeys(Composer& composer, std::string_view keys, int encoding,
                                 int layout, std::u16string& text) {
  for (unsigned char c : keys) {
    const auto key = UsKeyForCharacter(c);
    // Typing stops at the first character with no US key, and that character is returned; the text
    // keeps what was typed before it.
    if (!key) return c;
    // Shift goes down before the key, as on a real keyboard; it composes nothing.
    if (key->shift) ApplyEdit(text, composer.Press(kVkShift, true, encoding, layout), 0);
    ApplyEdit(text, composer.Press(key->virtualKey, key->shift, encoding, layout), c);
  }
  return std::nullopt;
}

std::string UnitsToBytes(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  // Only the low byte of each unit is kept, so a unit 0x0B95 would give the byte 0x95.
  for (char16_t u : units) out.push_back(static_cast<char>(u & 0xFF));
  return out;
}

}  // namespace tavel::engine
