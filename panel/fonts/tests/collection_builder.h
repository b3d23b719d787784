// Builds a TrueType collection out of standalone fonts, for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavel::fonts::testing {

// Big-endian reads and writes on a byte string. The reads do no bounds checks, so `at` must leave
// room for the whole value.
inline uint32_t Be32(const std::string& b, size_t at) {
  return (uint32_t{static_cast<unsigned char>(b[at])} << 24) |
         (uint32_t{static_cast<unsigned char>(b[at + 1])} << 16) |
         (uint32_t{static_cast<unsigned char>(b[at + 2])} << 8) | static_cast<unsigned char>(b[at + 3]);
}
inline uint16_t Be16(const std::string& b, size_t at) {
  return static_cast<uint16_t>((static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]));
}
inline void PutBe32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>(v >> s));
}
inline void SetBe32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// A minimal standalone font: a table directory and the given tables (tag, bytes).
inline std::string MakeFont(const std::vector<std::pair<std::string, std::string>>& tables) {
  // The 12-byte offset table holds version 0x00010000, the table count in a single byte (so at
  // most 255 tables) and zeroed search fields.
  std::string font = {0, 1, 0, 0, 0, static_cast<char>(tables.size()), 0, 0, 0, 0, 0, 0};
  uint32_t offset = static_cast<uint32_t>(12 + 16 * tables.size());
  for (const auto& [tag, data] : tables) {
    font += tag;
    // The checksum slot of each record gets a constant, not a computed sum. Tables follow the
    // records directly, unpadded.
    PutBe32(font, 0x12345678);
    PutBe32(font, offset);
    PutBe32(font, static_cast<uint32_t>(data.size()));
    offset += static_cast<uint32_t>(data.size());
  }
  for (const auto& table : tables) font += table.second;
  return font;
}

// Lays the fonts out as one collection, every table offset made absolute.
inline std::string MakeCollection(const std::vector<std::string>& fonts) {
  std::string ttc = "ttcf";
  PutBe32(ttc, 0x00010000);
  PutBe32(ttc, static_cast<uint32_t>(fonts.size()));
  // The per-font offsets are reserved as zeros and filled in as each font's directory is placed.
  const size_t offsets_at = ttc.size();
  ttc.append(4 * fonts.size(), '\0');
  for (size_t f = 0; f < fonts.size(); ++f) {
    const std::string& font = fonts[f];
    // Each font's directory is copied unchanged. Then every table is padded to a 4-byte boundary,
    // and its record's offset field (record + 8) is rewritten to the table's new absolute position
    // in the collection.
    const uint16_t tables = Be16(font, 4);
    const size_t directory = ttc.size();
    SetBe32(ttc, offsets_at + 4 * f, static_cast<uint32_t>(directory));
    ttc.append(font, 0, 12 + 16 * size_t{tables});
    for (uint16_t t = 0; t < tables; ++t) {
      const size_t record = 12 + 16 * size_t{t};
      while (ttc.size() % 4) ttc.push_back('\0');
      SetBe32(ttc, directory + record + 8, static_cast<uint32_t>(ttc.size()));
      ttc.append(font, Be32(font, record + 8), Be32(font, record + 12));
    }
  }
  return ttc;
}

}  // namespace tavel::fonts::testing
