// Keystroke scripts from anywhere: parsing never crashes and never exceeds the queue.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "panel/converter/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const tavel::KeyScript s = tavel::ParseKeyScript(std::string_view(reinterpret_cast<const char*>(data), size));
  if (s.events.size() > tavel::platform::kMaxKeyEvents) std::abort();
  if (s.code != tavel::kKeysOk && !s.events.empty()) std::abort();
  return 0;
}
