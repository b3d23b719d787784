/*
 * Reads a TrueType collection's big-endian header and one font's table directory, then rebuilds
 * that font as a standalone file. The directory header is copied, each table record is rewritten
 * with a new offset, and the tables follow in record order. A size check comes before every read,
 * so truncated or inconsistent input returns an Error instead of reading past the bytes.
 */
#include "panel/fonts/font_collection.h"

#include <vector>

namespace tavel::fonts {
namespace {

uint32_t Be32(std::string_view bytes, size_t at) {
  return (uint32_t{static_cast<unsigned char>(bytes[at])} << 24) |
         (uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16) |
         (uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8) |
         uint32_t{static_cast<unsigned char>(bytes[at + 3])};
}

uint16_t Be16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>((static_cast<unsigned char>(bytes[at]) << 8) |
                               static_cast<unsigned char>(bytes[at + 1]));
}

void PutBe32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// Compares the length with the size that remains after the offset instead of adding offset and
// length, so a huge value cannot wrap into a passing check.
bool Fits(std::string_view bytes, uint64_t offset, uint64_t length) {
  return offset <= bytes.size() && length <= bytes.size() - offset;
}

// The collection header is tag, version and font count; the offset table is version, table count
// and three search fields; a table record is tag, checksum, offset and length.
constexpr size_t kCollectionHeader = 12;
constexpr size_t kDirectoryHeader = 12;
constexpr size_t kTableRecord = 16;

}  // namespace

Result<uint32_t> CollectionFontCount(std::string_view collection) {
  if (collection.size() < kCollectionHeader || collection.substr(0, 4) != "ttcf") {
    return Error{"Not a font collection"};
  }
  // The count sits at byte 8. The directory offsets follow from byte 12, four bytes each, and the
  // check requires them all to lie inside the bytes.
  const uint32_t count = Be32(collection, 8);
  if (!Fits(collection, kCollectionHeader, uint64_t{count} * 4)) {
    return Error{"Font collection header is truncated"};
  }
  return count;
}

Result<std::string> ExtractCollectionFont(std::string_view collection, uint32_t index) {
  auto count = CollectionFontCount(collection);
  if (!count) return count.error();
  if (index >= *count) return Error{"No font " + std::to_string(index) + " in the collection"};
  // index < count, so this offset lies inside the range CollectionFontCount checked.
  const uint32_t directory = Be32(collection, kCollectionHeader + size_t{index} * 4);
  if (!Fits(collection, directory, kDirectoryHeader)) return Error{"Font directory out of range"};
  // The table count is at byte 4 of the directory, after its 4-byte version.
  const uint16_t tables = Be16(collection, directory + 4);
  if (!Fits(collection, directory + kDirectoryHeader, uint64_t{tables} * kTableRecord)) {
    return Error{"Font table records out of range"};
  }

  struct Table {
    uint32_t tag, checksum, offset, length;
  };
  std::vector<Table> records;
  records.reserve(tables);
  // total starts with the new directory's size and adds each table's length. It is 64-bit so it
  // cannot wrap before the UINT32_MAX check.
  uint64_t total = kDirectoryHeader + uint64_t{tables} * kTableRecord;
  for (uint16_t t = 0; t < tables; ++t) {
    const size_t at = directory + kDirectoryHeader + size_t{t} * kTableRecord;
    Table table{Be32(collection, at), Be32(collection, at + 4), Be32(collection, at + 8),
                Be32(collection, at + 12)};
    if (!Fits(collection, table.offset, table.length)) return Error{"Font table out of range"};
    total += table.length;
    records.push_back(table);
  }
  if (total > UINT32_MAX) return Error{"Font too large"};

  std::string font;
  font.reserve(total);
  // The directory header is copied unchanged, search fields included, since the table count stays
  // the same.
  font.append(collection.substr(directory, kDirectoryHeader));
  // Tables are placed back to back after the records. With two tables of lengths 100 and 52, the
  // offsets are 12+32=44 and 144.
  uint32_t next = static_cast<uint32_t>(kDirectoryHeader + size_t{tables} * kTableRecord);
  for (const auto& table : records) {
    PutBe32(font, table.tag);
    PutBe32(font, table.checksum);
    // Only the offset changes; tag, checksum and length are taken over.
    PutBe32(font, next);
    PutBe32(font, table.length);
    next += table.length;
  }
  for (const auto& table : records) font.append(collection.substr(table.offset, table.length));
  return font;
}

}  // namespace tavel::fonts
