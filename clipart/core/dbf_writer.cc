/*
 * Builds a dBASE III table and its memo file in memory, in the layout dbf_format.h sets out.
 * Create checks the field descriptors and, when any field is a memo, starts the memo with an empty
 * header block. AddRecord then formats each record and appends its memos block by block.
 * TableBytes and MemoBytes produce the finished files from that state and reflect the records
 * added so far.
 */
#include "clipart/core/dbf_writer.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tavel::clipart {
namespace {

void PutLe32(std::string& bytes, size_t at, uint32_t value) {
  // Writes little-endian, the order the reader's Le32 expects.
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutLe16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

// A plain decimal number: optional sign, digits, optional fraction.
bool IsNumber(std::string_view text) {
  // Accepts "12", "-3.5" and "+0.25"; rejects "", ".5", "12." and "1e3".
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  const size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  auto digits = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return !whole.empty() && digits(whole) && digits(fraction) &&
         (dot == std::string_view::npos || !fraction.empty());
}

// This is the largest field count whose header still fits the uint16 header length: (65535 - 32 -
// 1) / 32 gives 2046 fields and a 65505-byte header.
constexpr size_t kMaxFields = (std::numeric_limits<uint16_t>::max() - kDbfHeaderSize - 1) / kDbfDescriptorSize;

}  // namespace

Result<DbfWriter> DbfWriter::Create(std::vector<FieldDescriptor> fields) {
  if (fields.empty()) return Error{"a table needs at least one field"};
  if (fields.size() > kMaxFields) return Error{"too many fields for a dBASE III header"};
  DbfWriter writer;
  for (const FieldDescriptor& field : fields) {
    // A name may hold 1 to 10 bytes, so the 11-byte name slot always keeps a NUL after it, and the
    // name itself may not contain a NUL.
    if (field.name.empty() || field.name.size() > kDbfNameSize - 1 ||
        field.name.find('\0') != std::string::npos) {
      return Error{"field name \"" + field.name + "\" must have 1 to 10 characters"};
    }
    if (field.length == 0) return Error{"field " + field.name + " has length 0"};
    if (field.type == FieldType::kMemo) {
      if (field.length != kMemoFieldLength) {
        return Error{"memo field " + field.name + " must be " + std::to_string(kMemoFieldLength) + " bytes wide"};
      }
      writer.hasMemo_ = true;
    }
    writer.recordLength_ += field.length;
  }
  // The header stores the record length as a uint16.
  if (writer.recordLength_ > std::numeric_limits<uint16_t>::max()) {
    return Error{"the fields are too wide for one record"};
  }
  writer.fields_ = std::move(fields);
  // Block 0 is the memo header, so the first memo lands in block 1.
  if (writer.hasMemo_) writer.memo_.assign(kDbtBlockSize, '\0');
  return writer;
}

Status DbfWriter::AddRecord(std::span<const std::string_view> values, bool deleted) {
  if (values.size() != fields_.size()) {
    return Error{"record " + std::to_string(recordCount_ + 1) + ": " + std::to_string(values.size()) +
                 " values for " + std::to_string(fields_.size()) + " fields"};
  }
  // The header stores the record count as a uint32.
  if (recordCount_ == std::numeric_limits<uint32_t>::max()) return Error{"the table is full"};
  std::string record(1, deleted ? kDbfDeleted : kDbfLive);
  std::string memos;  // this record's memo blocks, appended only when the record is whole
  // memo_ always holds whole blocks, so its size divided by 512 is the next free block.
  const size_t firstFreeBlock = memo_.size() / kDbtBlockSize;
  for (size_t i = 0; i < fields_.size(); ++i) {
    const FieldDescriptor& field = fields_[i];
    const std::string_view value = values[i];
    auto fail = [&](const std::string& what) {
      return Error{"record " + std::to_string(recordCount_ + 1) + ", field " + field.name + ": " + what};
    };
    switch (field.type) {
      case FieldType::kCharacter:
      case FieldType::kDate:
      case FieldType::kLogical:
        // Character, date and logical values are left-aligned and padded with blanks on the right.
        if (value.size() > field.length) {
          return fail(std::to_string(value.size()) + " bytes do not fit in " + std::to_string(field.length));
        }
        record.append(value);
        record.append(field.length - value.size(), ' ');
        break;
      case FieldType::kNumeric:
        // An empty value is allowed and becomes an all-blank field, which Integer later reports as
        // having no value.
        if (!value.empty() && !IsNumber(value)) return fail("\"" + std::string(value) + "\" is not a number");
        if (value.size() > field.length) {
          return fail(std::to_string(value.size()) + " digits do not fit in " + std::to_string(field.length));
        }
        // Numbers are right-aligned, so "42" in a 10-byte field becomes eight blanks followed by
        // 42.
        record.append(field.length - value.size(), ' ');
        record.append(value);
        break;
      case FieldType::kMemo: {
        if (value.empty()) {
          record.append(kMemoFieldLength, ' ');
          break;
        }
        // Because memos is always padded to whole blocks, this is the block after the record's
        // earlier memos. With memo_ at 512 bytes, a 700-byte first memo (702 bytes with its
        // marker, padded to 1024) puts the second memo in block 3.
        const size_t block = firstFreeBlock + memos.size() / kDbtBlockSize;
        const std::string number = std::to_string(block);
        // A block number longer than 10 digits cannot be stored in the field.
        if (number.size() > kMemoFieldLength) return fail("the memo file is full");
        record.append(kMemoFieldLength - number.size(), ' ');
        record.append(number);
        memos.append(value);
        memos.append(kDbtMemoEnd);
        // This pads to the next block boundary; the outer modulo makes the padding 0 when memos
        // already ends on one.
        memos.append((kDbtBlockSize - memos.size() % kDbtBlockSize) % kDbtBlockSize, '\0');
        break;
      }
    }
  }
  // This is reached only when every field succeeded, so a failing record leaves the writer
  // unchanged.
  records_.append(record);
  memo_.append(memos);
  ++recordCount_;
  return Ok();
}

std::string DbfWriter::TableBytes(const DbfDate& updated) const {
  // The extra byte is for the 0x0D that ends the descriptors.
  const size_t headerLength = kDbfHeaderSize + fields_.size() * kDbfDescriptorSize + 1;
  std::string bytes(headerLength, '\0');
  bytes[0] = static_cast<char>(hasMemo_ ? kDbfVersionWithMemo : kDbfVersion);
  // The year is stored as an offset from 1900 in one byte and clamped to 0..255.
  bytes[1] = static_cast<char>(std::clamp(updated.year - 1900, 0, 255));
  bytes[2] = static_cast<char>(updated.month);
  bytes[3] = static_cast<char>(updated.day);
  PutLe32(bytes, kDbfRecordCountAt, static_cast<uint32_t>(recordCount_));
  PutLe16(bytes, kDbfHeaderLengthAt, static_cast<uint16_t>(headerLength));
  PutLe16(bytes, kDbfRecordLengthAt, static_cast<uint16_t>(recordLength_));
  size_t at = kDbfHeaderSize;
  for (const FieldDescriptor& field : fields_) {
    // The name is copied into zeroed bytes, so the rest of its 11-byte slot stays NUL.
    std::copy(field.name.begin(), field.name.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    bytes[at + kDbfFieldTypeAt] = static_cast<char>(field.type);
    bytes[at + kDbfFieldLengthAt] = static_cast<char>(field.length);
    bytes[at + kDbfFieldDecimalsAt] = static_cast<char>(field.decimals);
    at += kDbfDescriptorSize;
  }
  bytes[at] = kDbfHeaderEnd;
  bytes.append(records_);
  // The 0x1A byte marks the end of the table file.
  bytes.push_back(kDbfFileEnd);
  return bytes;
}

std::string DbfWriter::MemoBytes() const {
  if (!hasMemo_) return {};
  std::string bytes = memo_;
  // Offset 0 holds the next free block: a header plus two one-block memos make 1536 bytes, so it
  // holds 3.
  PutLe32(bytes, 0, static_cast<uint32_t>(bytes.size() / kDbtBlockSize));
  bytes[kDbtVersionAt] = '\x03';
  return bytes;
}

}  // namespace tavel::clipart
