/*
 * Reads a dBASE III table and its memo file from bytes held in memory. Parse validates everything
 * the later reads depend on: the version byte, the header length, each field descriptor, that the
 * field widths add up to the record length, that every record is present with a valid deleted
 * flag, and that a memo file holds at least its header block. It also records each field's offset
 * within a record. After that, Deleted, Raw, Integer, Memo and MemoBytes index the stored bytes
 * directly. They rely on those checks and on callers passing record and field numbers in range.
 * Open only loads the files and hands them to Parse.
 */
#include "clipart/core/dbf_table.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <system_error>
#include <utility>

#include "tavel/files.h"

namespace tavel::clipart {
namespace {

// Reads little-endian: the byte at `at` is the lowest. The caller must ensure four bytes exist,
// which Parse does by checking the 32-byte header first.
uint32_t Le32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= uint32_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
  return value;
}

// Two bytes, low byte first.
uint16_t Le16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                               (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

// Formats one byte as 0x followed by two upper-case hex digits; for example, 171 gives "0xAB".
std::string Hex(uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 15];
}

bool KnownType(char type) {
  // A char that matches no enumerator falls through the switch and is reported as unknown.
  switch (static_cast<FieldType>(type)) {
    case FieldType::kCharacter:
    case FieldType::kNumeric:
    case FieldType::kDate:
    case FieldType::kLogical:
    case FieldType::kMemo:
      return true;
  }
  return false;
}

// Blanks and NUL bytes are removed from both ends, so a field padded with either one still parses.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\0')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The unsigned char cast keeps toupper defined for bytes above 127.
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string MemoFileName(std::string_view tableFileName) {
  std::string name(tableFileName);
  const size_t dot = name.rfind('.');
  // When there is no dot, or the only dot is in a folder name before a '/', the extension is
  // appended: "dir.v/table" gives "dir.v/table.dbt".
  if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return name + ".dbt";
  // Only the extension's first letter decides the case: "QCAN8.DBF" gives "QCAN8.DBT", and
  // "qcan8.Dbf" also gives ".DBT".
  const bool capitals = dot + 1 < name.size() && std::isupper(static_cast<unsigned char>(name[dot + 1]));
  name.resize(dot);
  return name + (capitals ? ".DBT" : ".dbt");
}

Result<DbfTable> DbfTable::Parse(std::string table, std::optional<std::string> memo,
                                 std::string tableName, std::string memoName) {
  // Every message about the table itself begins with the table's name.
  auto fail = [&](const std::string& what) { return Error{tableName + ": " + what}; };
  const std::string_view bytes = table;
  if (bytes.size() < kDbfHeaderSize) {
    return fail("truncated: " + std::to_string(bytes.size()) + " bytes, shorter than the " +
                std::to_string(kDbfHeaderSize) + "-byte header");
  }
  const uint8_t version = static_cast<uint8_t>(bytes[0]);
  if (version != kDbfVersion && version != kDbfVersionWithMemo) {
    return fail("not a dBASE III table (version byte " + Hex(version) + ")");
  }
  DbfTable result;
  result.recordCount_ = Le32(bytes, kDbfRecordCountAt);
  result.headerLength_ = Le16(bytes, kDbfHeaderLengthAt);
  result.recordLength_ = Le16(bytes, kDbfRecordLengthAt);
  // This is checked before the descriptor loop, which reads only below headerLength_, so every
  // descriptor byte lies inside the file.
  if (result.headerLength_ > bytes.size()) {
    return fail("truncated: the header claims " + std::to_string(result.headerLength_) +
                " bytes, the file holds " + std::to_string(bytes.size()));
  }

  // Field descriptors follow the header until the 0x0D that ends them.
  size_t at = kDbfHeaderSize;
  // Each field's offset is the running total before it, counted from 1 because the flag byte comes
  // first.
  size_t recordBytes = 1;  // the deleted flag
  for (;;) {
    // The 0x0D mark must lie inside the header length; running past that length without finding it
    // fails.
    if (at >= result.headerLength_) return fail("header: no end mark after the field descriptors");
    if (bytes[at] == kDbfHeaderEnd) break;
    const size_t number = result.fields_.size() + 1;
    if (at + kDbfDescriptorSize > result.headerLength_) {
      return fail("header: field descriptor " + std::to_string(number) + " is cut short");
    }
    const std::string_view descriptor = bytes.substr(at, kDbfDescriptorSize);
    FieldDescriptor field;
    // The name runs to the first NUL but never past 11 bytes. When there is no NUL, find returns
    // npos and min keeps 11.
    field.name = std::string(descriptor.substr(0, std::min(descriptor.find('\0'), kDbfNameSize)));
    const char type = descriptor[kDbfFieldTypeAt];
    field.length = static_cast<uint8_t>(descriptor[kDbfFieldLengthAt]);
    field.decimals = static_cast<uint8_t>(descriptor[kDbfFieldDecimalsAt]);
    const std::string which = "header: field " + std::to_string(number);
    if (field.name.empty()) return fail(which + " has no name");
    if (!KnownType(type)) {
      return fail(which + " (" + field.name + ") has the unknown type " + Hex(static_cast<uint8_t>(type)));
    }
    field.type = static_cast<FieldType>(type);
    if (field.length == 0) return fail(which + " (" + field.name + ") has length 0");
    // Memo fields must be exactly 10 bytes wide, the width MemoStart reads the block number from.
    if (field.type == FieldType::kMemo && field.length != kMemoFieldLength) {
      return fail(which + " (" + field.name + ") is a memo field of length " +
                  std::to_string(field.length) + ", not " + std::to_string(kMemoFieldLength));
    }
    result.offsets_.push_back(recordBytes);
    recordBytes += field.length;
    result.fields_.push_back(std::move(field));
    at += kDbfDescriptorSize;
  }
  if (result.fields_.empty()) return fail("header: the table has no fields");
  // For example, fields of 40, 60, 64, 10 and 10 bytes need a record length of 185, including the
  // flag byte.
  if (recordBytes != result.recordLength_) {
    return fail("header: the record length is " + std::to_string(result.recordLength_) +
                " but the fields take " + std::to_string(recordBytes) + " bytes");
  }
  // This is computed in 64 bits so that a large record count cannot overflow the product.
  const uint64_t needed =
      uint64_t{result.headerLength_} + uint64_t{result.recordCount_} * result.recordLength_;
  if (needed > bytes.size()) {
    // This cannot divide by zero: at least one field of nonzero length makes the record length at
    // least 2. Subtracting the header length is also safe, because it was checked against the file
    // size above.
    const size_t whole = (bytes.size() - result.headerLength_) / result.recordLength_;
    return fail("truncated: the header promises " + std::to_string(result.recordCount_) +
                " records, the file holds " + std::to_string(whole) + " whole ones");
  }
  // Every record's first byte is checked, so the byte Deleted reads is always a blank or '*'.
  for (size_t record = 0; record < result.recordCount_; ++record) {
    const char flag = bytes[result.headerLength_ + record * result.recordLength_];
    if (flag != kDbfLive && flag != kDbfDeleted) {
      return fail("record " + std::to_string(record + 1) + ": deleted flag " +
                  Hex(static_cast<uint8_t>(flag)) + " is neither blank nor '*'");
    }
  }

  const bool hasMemoFields = std::any_of(result.fields_.begin(), result.fields_.end(),
                                         [](const FieldDescriptor& f) { return f.type == FieldType::kMemo; });
  // Only the size of the header block is checked here; block numbers are checked when a memo is
  // read.
  if (hasMemoFields && memo) {
    if (memo->size() < kDbtBlockSize) {
      return Error{memoName + ": truncated: " + std::to_string(memo->size()) +
                   " bytes, shorter than the " + std::to_string(kDbtBlockSize) + "-byte header block"};
    }
  }
  result.table_ = std::move(table);
  // A memo given for a table without memo fields is dropped. A table with memo fields but no memo
  // file keeps nothing, and reading one of its non-blank memos then fails in MemoStart.
  result.memo_ = hasMemoFields ? std::move(memo) : std::nullopt;
  result.tableName_ = std::move(tableName);
  result.memoName_ = std::move(memoName);
  return result;
}

Result<DbfTable> DbfTable::Open(const std::filesystem::path& tablePath) {
  Result<std::string> table = ReadWholeFile(tablePath);
  if (!table) return Error{tablePath.string() + ": " + table.error().message};
  const std::filesystem::path memoPath =
      tablePath.parent_path() / MemoFileName(tablePath.filename().string());
  std::optional<std::string> memo;
  // Only version 0x83 loads the memo file, and a missing memo file is then an error. An empty
  // table file skips this and fails in Parse as truncated.
  const bool wantsMemo = !table->empty() && static_cast<uint8_t>((*table)[0]) == kDbfVersionWithMemo;
  if (wantsMemo) {
    Result<std::string> memoBytes = ReadWholeFile(memoPath);
    if (!memoBytes) return Error{memoPath.string() + ": " + memoBytes.error().message};
    memo = std::move(*memoBytes);
  }
  return Parse(std::move(*table), std::move(memo), tablePath.string(), memoPath.string());
}

std::optional<size_t> DbfTable::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (SameName(fields_[i].name, name)) return i;
  }
  return std::nullopt;
}

bool DbfTable::Deleted(size_t record) const {
  // The record must be in range; this reads the record's flag byte.
  return table_[headerLength_ + record * recordLength_] == kDbfDeleted;
}

std::string_view DbfTable::Raw(size_t record, size_t field) const {
  // The field starts at the record start plus the offset found by Parse. Because Parse confirmed
  // that every record fits, arguments in range stay inside table_.
  return std::string_view(table_).substr(headerLength_ + record * recordLength_ + offsets_[field],
                                         fields_[field].length);
}

std::string DbfTable::Where(size_t record, size_t field) const {
  // Records are shown counted from 1.
  return "record " + std::to_string(record + 1) + ", field " + fields_[field].name;
}

Result<int64_t> DbfTable::Integer(size_t record, size_t field) const {
  const std::string_view raw = Raw(record, field);
  std::string_view text = TrimBlanks(raw);
  auto fail = [&](const std::string& what) {
    return Error{tableName_ + ": " + Where(record, field) + ": " + what};
  };
  if (text.empty()) return fail("no value");
  // from_chars accepts '-' but not '+', so a leading plus is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value beyond the range of int64_t is reported separately from text that is not a number.
  if (error == std::errc::result_out_of_range) return fail("\"" + std::string(raw) + "\" is out of range");
  // A fraction of zeros ("12.00") is still a whole number.
  std::string_view rest(end, text.data() + text.size() - end);
  // For "12.00" and "12.", rest holds only a dot and zeros, and it is cleared. For "12.50", rest
  // is kept and the value fails below.
  if (error == std::errc() && !rest.empty() && rest.front() == '.' &&
      rest.find_first_not_of('0', 1) == std::string_view::npos) {
    rest = {};
  }
  if (error != std::errc() || !rest.empty()) {
    return fail("\"" + std::string(raw) + "\" is not a whole number");
  }
  return value;
}

Result<std::optional<size_t>> DbfTable::MemoStart(size_t record, size_t field) const {
  auto fail = [&](const std::string& what) {
    return Error{tableName_ + ": " + Where(record, field) + ": " + what};
  };
  if (fields_[field].type != FieldType::kMemo) return fail("not a memo field");
  const std::string_view raw = Raw(record, field);
  const std::string_view digits = TrimBlanks(raw);
  // A blank block number means no memo. It is reported as an empty optional, not as an error.
  if (digits.empty()) return std::optional<size_t>();
  uint64_t block = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), block);
  // The whole trimmed text must be digits, so "12a" and "-3" fail.
  if (error != std::errc() || end != digits.data() + digits.size()) {
    return fail("memo block number \"" + std::string(raw) + "\" is not a number");
  }
  // This is checked only after a non-blank number, so blank memo fields read fine without a memo
  // file.
  if (!memo_) return fail("the table has no memo file");
  auto failBlock = [&](const std::string& what) {
    return Error{memoName_ + ": block " + std::to_string(block) + " (" + Where(record, field) +
                 "): " + what};
  };
  if (block == 0) return failBlock("is the memo file's header, not a memo");
  // A partial last block counts: a 1100-byte file has blocks 0 to 2, so block 2 (starting at byte
  // 1024) is accepted and block 3 is not.
  if (block >= memo_->size() / kDbtBlockSize + (memo_->size() % kDbtBlockSize != 0)) {
    return failBlock("lies past the end of the memo file (" + std::to_string(memo_->size()) + " bytes)");
  }
  // Because block is below the block count, block times 512 is below the file size and fits in
  // size_t.
  return std::optional<size_t>(static_cast<size_t>(block * kDbtBlockSize));
}

Result<std::string_view> DbfTable::Memo(size_t record, size_t field) const {
  Result<std::optional<size_t>> start = MemoStart(record, field);
  if (!start) return start.error();
  if (!*start) return std::string_view();
  const std::string_view memo = *memo_;
  // The end marker is searched for from the memo's start to the end of the file, so one memo may
  // span several blocks.
  const size_t end = memo.find(kDbtMemoEnd, **start);
  if (end == std::string_view::npos) {
    return Error{memoName_ + ": block " + std::to_string(**start / kDbtBlockSize) + " (" +
                 Where(record, field) + "): the memo has no end marker before the end of the file"};
  }
  // The returned text leaves out the end marker.
  return memo.substr(**start, end - **start);
}

Result<std::string_view> DbfTable::MemoBytes(size_t record, size_t field, size_t length) const {
  Result<std::optional<size_t>> start = MemoStart(record, field);
  if (!start) return start.error();
  if (!*start) {
    // A blank block number satisfies only a request for zero bytes.
    if (length == 0) return std::string_view();
    return Error{tableName_ + ": " + Where(record, field) + ": the memo is empty, " +
                 std::to_string(length) + " bytes were expected"};
  }
  const std::string_view memo = *memo_;
  // MemoStart guarantees that the start lies below the file size, so this subtraction cannot wrap.
  if (length > memo.size() - **start) {
    return Error{memoName_ + ": block " + std::to_string(**start / kDbtBlockSize) + " (" +
                 Where(record, field) + "): " + std::to_string(length) + " bytes expected, the file holds " +
                 std::to_string(memo.size() - **start) + " from there"};
  }
  return memo.substr(**start, length);
}

}  // namespace tavel::clipart
