// Tamil typing inside the mailer when the keyboard engine is not running: the engine's
// composition over the same read-only tables, with the bookkeeping left to the caller.
#pragma once

#include <cstdint>
#include <span>

#include "engine/composer.h"

namespace tavel::webmailer {

// Room for the longest insertion and its terminating zero.
inline constexpr size_t kComposeBufferSize = engine::kMaxEditUnits + 1;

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
class InMailerComposer {
 public:
  // `out` receives the zero-terminated text in the given encoding (0 to 6; Unicode Tamil
  // in its one-byte form). Layout 6 and encodings beyond 6 are passed on.
  ComposeKeyResult ComposeKey(char key, char prevKey, std::span<char, kComposeBufferSize> out,
                              int encoding, int layout);

  const engine::ComposerState& state() const { return composer_.state(); }

 private:
  engine::Composer composer_;
};

// The program's one composer (the web mailer's fields share it).
ComposeKeyResult ComposeKey(char key, char prevKey, std::span<char, kComposeBufferSize> out, int encoding,
                            int layout);

}  // namespace tavel::webmailer
