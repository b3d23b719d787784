// Tamil typing inside the suite's programs when the keyboard engine is not running: the
// engine's composer over the same tables, answering for each character a text widget
// receives. Text comes as bytes: the 8-bit encodings' own, Unicode Tamil in its one-byte
// form. Layout 6 and encodings beyond 6 are passed on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/composer.h"

namespace tavel::engine {

// Room for the longest insertion and its terminating zero.
inline constexpr std::size_t kComposeBufferSize = kMaxEditUnits + 1;

// What a text widget does with one typed character: let it through, or erase `erase`
// characters before the caret and insert `text` there.
struct TextEdit {
  bool pass = true;
  int erase = 0;
  std::string_view text;  // valid until the composer's next call

  bool operator==(const TextEdit&) const = default;
};

// ComposeKey's answer in one 16-bit value.
struct ComposeKeyResult {
  // High byte 255: pass the key on unchanged. Otherwise the high byte is the number of
  // characters to erase before the caret (0: as many as the previous edit inserted) and
  // the low byte is 1 when the erase is to happen.
  uint16_t packed = 0xFF00;
  // The key began a new syllable (never on the typewriter layouts).
  bool newSyllable = false;

  bool passThrough() const { return (packed >> 8) == 0xFF; }
  bool replace() const { return !passThrough() && (packed & 0xFF) == 1; }
  int eraseCount() const { return passThrough() ? 0 : packed >> 8; }
};

// One composer state; a program keeps one for all its fields. Layout 0 always has its
// default rows: neither the "ta" option nor user keys apply here.
class InProgramComposer {
 public:
  // One typed character; the composer keeps the previous key and the length of the last
  // insertion itself.
  TextEdit Type(char key, int encoding, int layout);

  // Typing in another script ends the syllable: the next Tamil key starts afresh.
  void EndSyllable(int encoding, int layout);

  // One step with the caller keeping the previous key and the last insertion's length.
  // `out` receives the zero-terminated text.
  ComposeKeyResult ComposeKey(char key, char prevKey, std::span<char, kComposeBufferSize> out,
                              int encoding, int layout);

  char previousKey() const { return static_cast<char>(composer_.state().prevKey); }
  int lastInsertLength() const { return composer_.state().lastOutLen; }
  const ComposerState& state() const { return composer_.state(); }

 private:
  Composer composer_;
  std::array<char, kComposeBufferSize> text_{};
};

// The program's one composer (the web mailer's fields share it).
ComposeKeyResult ComposeKey(char key, char prevKey, std::span<char, kComposeBufferSize> out,
                            int encoding, int layout);

}  // namespace tavel::engine
