// Any bytes through detection and the wrap and menu helpers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "panel/converter/detect.h"
#include "panel/converter/selection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (tavel::DetectTextEncoding(text) == tavel::ConverterId::kNone) std::abort();  // a file always gets an answer
  tavel::DetectLineEncoding(text);
  tavel::InspectText(text);
  tavel::WrapSelection(text, true);
  tavel::InsertTextFileName(text, 3);
  return 0;
}
