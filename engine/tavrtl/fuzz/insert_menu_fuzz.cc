// The insert-text menu file comes from the user's folder: any bytes must parse safely.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/tavrtl/host_menu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto items =
      tavel::menu::ParseInsertMenu(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& item : items) {
    if (item.id < tavel::menu::kIdInsertBase || item.id >= tavel::menu::kIdInsertEdit) {
      __builtin_trap();
    }
    if (item.caption.empty() || item.caption[0] != ' ') __builtin_trap();
  }
  return 0;
}
