// Matching a key against the rows of a layout table, read by position: the composers find
// where a row holds the key, and the other rows at that position say what it types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tavel::engine {

// An empty cell: it never matches a key.
inline constexpr char kFiller = '*';
inline constexpr int kNoMatch = -1;

// Whether position `i` of `row` holds `key` (a zero cell, past the row's end, holds nothing).
inline bool RowHolds(std::string_view row, std::size_t i, std::uint16_t key) {
  if (i >= row.size()) return false;
  const auto c = static_cast<unsigned char>(row[i]);
  return c != 0 && c != kFiller && c == key;
}

// The next position at or after `from` that holds `key`, or kNoMatch.
inline int RowFind(std::string_view row, std::uint16_t key, std::size_t from = 0) {
  if (key == 0 || key == kFiller || key > 0xFF || from >= row.size()) return kNoMatch;
  const void* hit = std::memchr(row.data() + from, key, row.size() - from);
  return hit ? static_cast<int>(static_cast<const char*>(hit) - row.data()) : kNoMatch;
}

// The first position where `row` holds `key` and `paired` holds `prevKey`.
inline int RowPairedFind(std::string_view row, std::uint16_t key, std::string_view paired,
                         std::uint16_t prevKey) {
  for (int i = RowFind(row, key); i != kNoMatch;
       i = RowFind(row, key, static_cast<std::size_t>(i) + 1)) {
    if (RowHolds(paired, static_cast<std::size_t>(i), prevKey)) return i;
  }
  return kNoMatch;
}

// As RowPairedFind, and `first` must hold `firstKey` unless firstKey is 0.
inline int RowTripleFind(std::string_view row, std::uint16_t key, std::string_view paired,
                         std::uint16_t prevKey, std::string_view first, std::uint16_t firstKey) {
  for (int i = RowFind(row, key); i != kNoMatch;
       i = RowFind(row, key, static_cast<std::size_t>(i) + 1)) {
    const auto at = static_cast<std::size_t>(i);
    if (RowHolds(paired, at, prevKey) && (firstKey == 0 || RowHolds(first, at, firstKey)))
      return i;
  }
  return kNoMatch;
}

}  // namespace tavel::engine
