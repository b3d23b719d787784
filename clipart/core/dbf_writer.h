// Builds a dBASE III table and its memo file in memory, for the catalogue generator. The
// caller writes the two byte strings to disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "clipart/core/dbf_format.h"
#include "tavel/result.h"

namespace tavel::clipart {

// The date of the table's last update, written into its header.
struct DbfDate {
  int year = 2000;  // 1900 .. 2155
  int month = 1;
  int day = 1;
};

class DbfWriter {
 public:
  // Fails on a field the format cannot hold: an empty or too long name, length 0, a memo
  // field not 10 bytes wide, more fields than the header can list.
  static Result<DbfWriter> Create(std::vector<FieldDescriptor> fields);

  // One value per field: character fields are padded with blanks, numeric ones right
  // aligned (the text must be a number that fits), date and logical ones stored as given
  // when they fit; memo values go to the memo file, an empty one leaves the field blank.
  // A failing record is not added.
  Status AddRecord(std::span<const std::string_view> values, bool deleted = false);

  size_t RecordCount() const { return recordCount_; }
  std::string TableBytes(const DbfDate& updated) const;
  // Empty when the table has no memo fields.
  std::string MemoBytes() const;

 private:
  DbfWriter() = default;

  std::vector<FieldDescriptor> fields_;
  bool hasMemo_ = false;
  size_t recordLength_ = 1;
  size_t recordCount_ = 0;
  std::string records_;
  std::string memo_;  // whole blocks, the header block first
};

}  // namespace tavel::clipart
