// The Indic composer: one phonetic scheme for Unicode Tamil, Devanagari, Telugu,
// Malayalam, Bengali, Gujarati and Gurmukhi. Consonants carry their inherent vowel; a
// consonant typed after a consonant gets a virama in front of it.
#pragma once

#include <cstdint>

#include "engine/edit.h"

namespace tavel::engine {

// Marks "a virama in front of this consonant" at the start of an Indic insertion; it is the
// block offset of the virama in every script.
inline constexpr char kViramaMarker = 0x4D;

struct IndicState {
  std::uint16_t indicState = 0;  // 0 and 1 idle; 2-4 vowel, 5-7 vowel sign, 8-10 consonant
  std::uint8_t lastClass = 0;    // 0 nothing, 1 consonant, 2 something else
  std::uint16_t firstVowelKey = 0;
  std::uint16_t firstConsonantKey = 0;
};

// One step for encodings 6..12; the text holds block offsets (0x00..0x7F) that ToUnits turns
// into the script's code points. eraseUnits is always 0 (erase the previous insertion).
// With any other encoding every key is passed on.
ByteEdit IndicCompose(IndicState& state, std::uint16_t key, std::uint16_t prevKey, int encoding);

// True when block offset `code` exists in the script of `encoding` (6..12).
bool IndicCodeValid(int encoding, int code);

}  // namespace tavel::engine
