// Feeds arbitrary key streams through every layout and encoding: Press must stay within its
// fixed buffers whatever the keys, the layout settings or the switches between them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/composer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavel::engine;
  if (size < 2) return 0;
  Composer composer;
  // The first bytes choose the Tavel layout settings, including user key rows.
  const std::string rows(reinterpret_cast<const char*>(data), size < 60 ? size : 60);
  composer.LoadTavelLayout({.newTa = (data[0] & 1) != 0,
                            .userKeyboard = (data[0] & 2) != 0,
                            .conso1stKey = rows,
                            .conso2ndKey = rows.substr(rows.size() / 2),
                            .conso3rdKey = std::nullopt});
  int layout = data[1] % 9;  // one past the last layout, too
  int encoding = data[1] / 9 % 16;
  for (size_t i = 2; i + 1 < size; i += 2) {
    const uint8_t op = data[i];
    if (op == 0xFF) {  // switch layout and encoding mid-word, as a user may
      layout = data[i + 1] % 9;
      encoding = data[i + 1] / 9 % 16;
      continue;
    }
    if (op == 0xFE) {
      composer.Reset();
      continue;
    }
    const KeyEdit edit = composer.Press(data[i + 1], (op & 1) != 0, encoding, layout);
    if (edit.size > kMaxEditUnits) __builtin_trap();
  }
  return 0;
}
