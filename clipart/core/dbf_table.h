// A reader of dBASE III tables and their memo files. The table and memo bytes are checked
// when the table is made; every later read stays inside what the files hold, and anything
// damaged comes back as an error naming the file, the record, the field or the memo block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clipart/core/dbf_format.h"
#include "tavel/result.h"

namespace tavel::clipart {

class DbfTable {
 public:
  // Checks the header, the field descriptors and that every record is present. `memo` is
  // the memo file's content, or nothing when the table has none; the names are only used
  // in messages.
  static Result<DbfTable> Parse(std::string table, std::optional<std::string> memo,
                                std::string tableName, std::string memoName);
  // Reads the table and, when it has memo fields, the memo file beside it.
  static Result<DbfTable> Open(const std::filesystem::path& tablePath);

  size_t RecordCount() const { return recordCount_; }
  const std::vector<FieldDescriptor>& Fields() const { return fields_; }
  // The first field of that name (names compare without regard to case).
  std::optional<size_t> FieldIndex(std::string_view name) const;

  // Records and fields count from 0; both must be in range.
  bool Deleted(size_t record) const;
  // The field's bytes as stored, trailing blanks included.
  std::string_view Raw(size_t record, size_t field) const;
  // A numeric field's whole number; an error when blank, fractional or not a number.
  Result<int64_t> Integer(size_t record, size_t field) const;
  // A memo field's text up to its end marker; empty for a blank block number.
  Result<std::string_view> Memo(size_t record, size_t field) const;
  // Exactly `length` bytes from the start of the memo's block, for binary memos whose size is
  // kept elsewhere (their bytes may hold the end marker themselves).
  Result<std::string_view> MemoBytes(size_t record, size_t field, size_t length) const;

 private:
  DbfTable() = default;
  std::string Where(size_t record, size_t field) const;
  // The memo's first byte in memo_, or nothing for a blank memo field.
  Result<std::optional<size_t>> MemoStart(size_t record, size_t field) const;

  std::string table_;
  std::optional<std::string> memo_;
  std::string tableName_;
  std::string memoName_;
  std::vector<FieldDescriptor> fields_;
  std::vector<size_t> offsets_;  // of each field inside a record
  size_t recordCount_ = 0;
  size_t headerLength_ = 0;
  size_t recordLength_ = 0;
};

}  // namespace tavel::clipart
