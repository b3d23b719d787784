// Helpers shared by the engine tests.
#pragma once

#include <string>
#include <string_view>

#include "engine/composer.h"
#include "engine/typing.h"
#include "tavel/text.h"
#include "tavel/utf.h"

namespace tavel::engine::testing {

// Types `keys` into an empty buffer through `composer` and gives the buffer as UTF-8 (Unicode
// encodings) or as upper-case hex bytes separated by spaces (8-bit encodings).
inline std::string TypeWith(Composer& composer, std::string_view keys, int layout, int encoding) {
  std::u16string text;
  if (TypeKeys(composer, keys, encoding, layout, text)) return "<untypable key>";
  if (IsUnicodeEncoding(encoding)) return Utf16ToUtf8(text);
  return HexDump(UnitsToBytes(text));
}

inline std::string Type(std::string_view keys, int layout, int encoding) {
  Composer composer;
  return TypeWith(composer, keys, layout, encoding);
}

}  // namespace tavel::engine::testing
