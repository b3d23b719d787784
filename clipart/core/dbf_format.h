// The on-disk layout of dBASE III tables (.dbf) and their memo files (.dbt), shared by the
// reader and the writer so that the two cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavel::clipart {

inline constexpr uint8_t kDbfVersion = 0x03;          // table without memo file
inline constexpr uint8_t kDbfVersionWithMemo = 0x83;  // table with a .dbt beside it
inline constexpr size_t kDbfHeaderSize = 32;
inline constexpr size_t kDbfDescriptorSize = 32;
inline constexpr size_t kDbfNameSize = 11;  // NUL-padded field name
inline constexpr char kDbfHeaderEnd = '\x0D';
inline constexpr char kDbfFileEnd = '\x1A';
inline constexpr char kDbfLive = ' ';
inline constexpr char kDbfDeleted = '*';

// Offsets inside the table header and a field descriptor.
inline constexpr size_t kDbfRecordCountAt = 4;   // uint32
inline constexpr size_t kDbfHeaderLengthAt = 8;  // uint16
inline constexpr size_t kDbfRecordLengthAt = 10;  // uint16
inline constexpr size_t kDbfFieldTypeAt = 11;
inline constexpr size_t kDbfFieldLengthAt = 16;
inline constexpr size_t kDbfFieldDecimalsAt = 17;

// Memo files are cut into blocks; block 0 is the header (next free block, uint32), and a
// memo runs from the start of its block to the first 0x1A 0x1A.
inline constexpr size_t kDbtBlockSize = 512;
inline constexpr std::string_view kDbtMemoEnd = "\x1A\x1A";
inline constexpr size_t kDbtVersionAt = 16;
inline constexpr size_t kMemoFieldLength = 10;  // the block number, in ASCII digits

enum class FieldType : char {
  kCharacter = 'C',
  kNumeric = 'N',
  kDate = 'D',
  kLogical = 'L',
  kMemo = 'M',
};

struct FieldDescriptor {
  std::string name;
  FieldType type = FieldType::kCharacter;
  uint8_t length = 0;
  uint8_t decimals = 0;
  bool operator==(const FieldDescriptor&) const = default;
};

// The memo file's name beside a table's: "qcan8.dbf" gives "qcan8.dbt" (keeping the case
// of the extension's letters when they are capitals).
std::string MemoFileName(std::string_view tableFileName);

}  // namespace tavel::clipart
