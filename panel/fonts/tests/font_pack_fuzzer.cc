// Any bytes as a font package: the reader must stop cleanly wherever the data ends, and
// every font handed over must be exactly as long as its size field says.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "panel/fonts/font_collection.h"
#include "panel/fonts/font_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavel::fonts;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::istringstream in(bytes);
  FontPackReader::Read(in, [](const std::string&, uint64_t font_size, std::istream& s) -> tavel::Status {
    if (font_size > (1u << 20)) return tavel::Error{"too big for the fuzzer"};
    std::string font(font_size, '\0');
    s.read(font.data(), static_cast<std::streamsize>(font_size));
    if (static_cast<uint64_t>(s.gcount()) != font_size) return tavel::Error{"short"};
    if (auto count = CollectionFontCount(font)) {
      for (uint32_t i = 0; i < *count && i < 8; ++i) (void)ExtractCollectionFont(font, i);
    }
    return tavel::Ok();
  });
  if (auto count = CollectionFontCount(bytes)) {
    for (uint32_t i = 0; i < *count && i < 8; ++i) (void)ExtractCollectionFont(bytes, i);
  }
  return 0;
}
