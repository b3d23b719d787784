// What a composer answers for one key press.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavel::engine {

// Longest insertion any composer makes: two table cells (the doubled consonant of Tamil99)
// or a virama and a consonant.
inline constexpr std::size_t kMaxEditUnits = 32;

// The answer in spelled bytes (table bytes or block offsets), before they become output
// units. Bytes and units correspond one to one in every encoding.
struct ByteEdit {
  bool passThrough = false;
  bool replace = false;
  std::uint16_t eraseUnits = 0;  // with replace: 0 means "what the previous edit inserted"
  std::uint8_t size = 0;
  std::array<char, kMaxEditUnits> bytes{};

  std::string_view text() const { return {bytes.data(), size}; }
  void Clear() { size = 0; }
  void Append(std::string_view more) {
    for (char b : more)
      if (size < bytes.size()) bytes[size++] = b;
  }
  void Set(std::string_view text) {
    Clear();
    Append(text);
  }
};

// The edit to apply to the text the application shows: pass the key on, or erase
// eraseUnits units (only when replace is set) and then insert text(). For the 8-bit
// encodings each unit holds one byte value (0..255); for the Unicode encodings each unit is
// a UTF-16 unit.
struct KeyEdit {
  bool passThrough = false;
  bool replace = false;
  std::uint16_t eraseUnits = 0;
  std::uint8_t size = 0;
  std::array<char16_t, kMaxEditUnits> units{};

  std::u16string_view text() const { return {units.data(), size}; }
};

}  // namespace tavel::engine
