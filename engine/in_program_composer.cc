/*
 * Adapts the engine composer for text widgets. Served turns away layout 6, out-of-range layouts
 * and encodings without a table. Type and ComposeKey then run one composer step and narrow each
 * output unit to its low byte through ToBytes. Type's TextEdit points into the member buffer
 * text_, so each call overwrites the text the previous one returned. ComposeKey packs the erase
 * count and replace flag into one 16-bit value and also reports whether the key began a syllable.
 */
#include "engine/in_program_composer.h"

namespace tavel::engine {
namespace {

bool Served(int encoding, int layout) {
  return HasTable(encoding) && layout >= 0 && layout < kLayoutCount && layout != kLayoutTavelIndic;
}

bool IsTypewriter(int layout) {
  return layout == kLayoutMylai98 || layout == kLayoutNewTypewriter ||
         layout == kLayoutOldTypewriter;
}

KeyChar AsKeyChar(char c) { return static_cast<unsigned char>(c); }

// 8-bit units hold their byte; Unicode Tamil keeps the low byte of each unit.
std::size_t ToBytes(std::u16string_view units, std::span<char, kComposeBufferSize> out) {
  std::size_t n = 0;
  // Stopping at n + 1 keeps a slot for the terminating zero, so a 33-slot buffer takes at most 32
  // units.
  for (; n < units.size() && n + 1 < out.size(); ++n) out[n] = static_cast<char>(units[n] & 0xFF);
  out[n] = 0;
  return n;
}

}  // namespace

TextEdit InProgramComposer::Type(char key, int encoding, int layout) {
  if (!Served(encoding, layout)) return {};
  const KeyEdit edit = composer_.Type(AsKeyChar(key), encoding, layout);
  if (edit.passThrough) return {};
  const std::size_t size = ToBytes(edit.text(), text_);
  return {false, edit.replace ? edit.eraseUnits : 0, std::string_view(text_.data(), size)};
}

void InProgramComposer::EndSyllable(int encoding, int layout) {
  Type(' ', encoding, layout);
  composer_.Reset();
}

ComposeKeyResult InProgramComposer::ComposeKey(char key, char prevKey,
                                               std::span<char, kComposeBufferSize> out,
                                               int encoding, int layout) {
  out[0] = 0;
  ComposeKeyResult result;
  if (!Served(encoding, layout)) return result;

  // This must be read before Compose, which may change doubledPending; the doubling test needs the
  // value from before this key.
  const bool doubledBefore = composer_.state().doubledPending;
  const KeyEdit edit = composer_.Compose(AsKeyChar(key), AsKeyChar(prevKey), encoding, layout);

  if (!IsTypewriter(layout)) {
    // Every step that continues a syllable rewrites what it typed; only a new syllable
    // inserts without erasing, or leaves the composer after its first consonant key.
    result.newSyllable =
        !edit.replace || composer_.state().state == SyllableState::kOneConsonantKey;
    // The first key of a Tamil99 doubling pair already typed the pulli, so the second key
    // continues that syllable.
    if (layout == kLayoutTamil99 && !doubledBefore &&
        IsTamil99DoublingPair(AsKeyChar(prevKey), AsKeyChar(key))) {
      result.newSyllable = false;
    }
  }
  if (edit.passThrough) return result;

  ToBytes(edit.text(), out);
  // For example, replace with eraseUnits 3 packs to 0x0301. The pass-through case returned earlier
  // and keeps the default 0xFF00.
  result.packed = static_cast<uint16_t>(((edit.eraseUnits & 0xFF) << 8) | (edit.replace ? 1 : 0));
  return result;
}

ComposeKeyResult ComposeKey(char key, char prevKey, std::span<char, kComposeBufferSize> out,
                            int encoding, int layout) {
  // This function-local static is built on the first call and shared by every caller, so they all
  // share one syllable state.
  static InProgramComposer composer;
  return composer.ComposeKey(key, prevKey, out, encoding, layout);
}

}  // namespace tavel::engine
