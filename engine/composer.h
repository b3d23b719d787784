// The keystroke composer: turns US key presses into Tamil letters for the eight layouts.
// Pure state machine; it knows nothing of windows or input methods.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/charset.h"
#include "engine/edit.h"
#include "engine/indic.h"

namespace tavel::engine {

// A key character: the character the fixed US layout gives for a key (0x21..0x7E), 0 for the
// Shift key, and kNonTextKey | virtual-key for every other key (space, Enter, keypad,
// function keys ...), which no layout table can match.
using KeyChar = std::uint16_t;
inline constexpr KeyChar kNonTextKey = 0x100;

inline constexpr int kVkShift = 0x10;
inline constexpr int kVkTab = 0x09;
inline constexpr int kVkReturn = 0x0D;
inline constexpr int kVkSpace = 0x20;

// Reduces a Windows virtual-key code and the Shift state to a key character, whatever the
// system's own keyboard layout and Caps Lock.
KeyChar Translate(int virtualKey, bool shift);

// The key and Shift state that type `ch` on a US keyboard: printable ASCII, space, tab and
// carriage return. Nothing for any other character.
struct UsKey {
  int virtualKey;
  bool shift;
};
std::optional<UsKey> UsKeyForCharacter(char32_t ch);

// A layout table: 13 rows of at most 49 characters, read by position. '*' marks an empty
// cell that never matches a key.
inline constexpr std::size_t kLayoutRowChars = 49;
inline constexpr int kLayoutRows = 13;
using LayoutRow = std::array<char, kLayoutRowChars + 1>;
struct LayoutTable {
  std::array<LayoutRow, kLayoutRows> rows{};
};

// The built-in table of a layout (0 gives the default variant of the Tavel layout); an
// all-empty table for layout 6 and unknown numbers.
const LayoutTable& BuiltInLayout(int layout);
// The Tavel layout's "ta" variant (the key "t" alone gives the dental ta).
const LayoutTable& TavelTaLayout();

// Where the composer stands in the syllable being typed.
enum class SyllableState : std::uint16_t {
  kIdle = 1,
  kAfterVowel = 2,
  kOneConsonantKey = 4,  // the consonant typed so far took one key (two, three below)
  kTwoConsonantKeys = 5,
  kThreeConsonantKeys = 6,
  kSignPending = 7,  // Old Typewriter: a vowel sign typed first waits for its consonant
};

// The per-context composer state. Plain value: copy it, keep as many as there are contexts.
struct ComposerState {
  SyllableState state = SyllableState::kIdle;
  std::uint16_t consonantCode = 0;
  std::uint16_t vowelCode = 0;
  std::uint16_t firstKey = 0;
  bool clusterPending = false;
  bool doubledPending = false;
  KeyChar prevKey = 0;
  std::uint16_t lastOutLen = 0;
  IndicState indic;
};

// The settings that choose the Tavel layout's rows, as read from the settings store by the
// caller. A value that could not be read is nullopt.
struct TavelLayoutSettings {
  std::optional<bool> newTa = std::nullopt;  // "newTa": first byte 1 selects the "ta" variant
  std::optional<bool> userKeyboard =
      std::nullopt;  // "userKeyboard": first byte 1 applies the user keys
  std::optional<std::string> conso1stKey = std::nullopt;
  std::optional<std::string> conso2ndKey = std::nullopt;
  std::optional<std::string> conso3rdKey = std::nullopt;
};

// The consonant order of user key rows: position i of a user row types this code.
inline constexpr std::string_view kUserConsonantOrder = "RvlnyNztdkmpwrLcgGSsjhW";

// Tamil99 puts the pulli itself on the first of two consonant keys that double (the same
// key twice) or that pair a nasal with its stop.
bool IsTamil99DoublingPair(KeyChar prevKey, KeyChar key);

// One typing context: the composer state and the context's own copy of the Tavel layout.
// A plain value type; Press allocates nothing.
class Composer {
 public:
  // A key-down: Translate, then Type.
  KeyEdit Press(int virtualKey, bool shift, int encoding, int layout);

  // One key with the bookkeeping: Compose after the previous key, then remember the key and
  // the length of the insertion, which a later edit that replaces without a count erases.
  KeyEdit Type(KeyChar key, int encoding, int layout);

  // One step of the state machine for `key` after `prevKey`. Layout 6 and encodings 7..12
  // go to the Indic composer. Keys are passed on with an encoding that has no table (13 and
  // beyond) and with the Indic layout and an 8-bit encoding.
  KeyEdit Compose(KeyChar key, KeyChar prevKey, int encoding, int layout);

  // Engine start, Tamil mode switched, Escape: back to idle with nothing typed.
  void Reset();

  // Rebuilds rows 0..6 of the Tavel layout from the settings.
  void LoadTavelLayout(const TavelLayoutSettings& settings);

  ComposerState& state() { return state_; }
  const ComposerState& state() const { return state_; }
  const LayoutTable& tavelLayout() const { return tavel_; }

 private:
  ByteEdit ComposeBytes(KeyChar key, KeyChar prevKey, int encoding, int layout);
  ByteEdit ComposeSyllabic(KeyChar key, KeyChar prevKey, int encoding, int layout,
                           const LayoutTable& table);
  ByteEdit ComposeTypewriter(KeyChar key, int encoding, int layout, const LayoutTable& table);

  ComposerState state_;
  LayoutTable tavel_ = BuiltInLayout(kLayoutTavel);
};

}  // namespace tavel::engine
