// Splitting a TrueType collection into standalone font files: the font's table directory
// followed by its tables, one directly after the other.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tavel/result.h"

namespace tavel::fonts {

// The number of fonts in a collection ("ttcf" header), or an error for anything else.
Result<uint32_t> CollectionFontCount(std::string_view collection);

// Font `index` of the collection as a standalone font file. Every offset and length is
// checked against the collection's size.
Result<std::string> ExtractCollectionFont(std::string_view collection, uint32_t index);

}  // namespace tavel::fonts
