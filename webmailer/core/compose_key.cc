#include "webmailer/core/compose_key.h"

#include <string_view>

namespace tavel::webmailer {
namespace {

bool IsTypewriter(int layout) { return layout >= 3 && layout <= 5; }

// Tamil99's automatic pulli: the same consonant key twice, or one of the nasal-stop pairs.
bool IsDoublingPair(char prevKey, char key) {
  constexpr std::string_view kPairs[] = {"bh", "][", ";l", "po", "kj", "iu"};
  if (key == 'Y' || key == '^') return false;
  if (key == prevKey) return true;
  for (const auto pair : kPairs) {
    if (pair[0] == prevKey && pair[1] == key) return true;
  }
  return false;
}

engine::KeyChar AsKeyChar(char c) { return static_cast<unsigned char>(c); }

}  // namespace

ComposeKeyResult InMailerComposer::ComposeKey(char key, char prevKey, std::span<char, kComposeBufferSize> out,
                                              int encoding, int layout) {
  out[0] = 0;
  ComposeKeyResult result;
  const bool served = encoding >= 0 && encoding <= 6 && layout >= 0 && layout <= 7 && layout != 6;
  if (!served) return result;

  const bool doubledBefore = composer_.state().doubledPending;
  const engine::KeyEdit edit = composer_.Compose(AsKeyChar(key), AsKeyChar(prevKey), encoding, layout);

  if (!IsTypewriter(layout)) {
    // Every step that continues a syllable rewrites what it typed; only a new syllable
    // inserts without erasing, or leaves the composer after its first consonant key.
    result.newSyllable = !edit.replace || composer_.state().state == engine::SyllableState::kOneConsonantKey;
    if (layout == 1 && !doubledBefore && IsDoublingPair(prevKey, key)) result.newSyllable = false;
  }
  if (edit.passThrough) return result;

  const std::u16string_view text = edit.text();
  size_t n = 0;
  for (; n < text.size() && n + 1 < out.size(); ++n) {
    // 8-bit units hold their byte; Unicode Tamil keeps the low byte of each unit.
    out[n] = static_cast<char>(text[n] & 0xFF);
  }
  out[n] = 0;
  result.packed = static_cast<uint16_t>(((edit.eraseUnits & 0xFF) << 8) | (edit.replace ? 1 : 0));
  return result;
}

ComposeKeyResult ComposeKey(char key, char prevKey, std::span<char, kComposeBufferSize> out, int encoding,
                            int layout) {
  static InMailerComposer composer;
  return composer.ComposeKey(key, prevKey, out, encoding, layout);
}

}  // namespace tavel::webmailer
