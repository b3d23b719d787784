/*
 * Checks DbfWriter by reading what it writes back through DbfTable::Parse, and by comparing its
 * header and memo bytes with the layout directly. Create checks the field descriptors. AddRecord
 * checks and stores one row of text values, with an optional deleted flag. TableBytes and
 * MemoBytes then produce the two files, and a refused row leaves the writer as it was.
 */
#include "clipart/core/dbf_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "clipart/core/dbf_table.h"

namespace tavel::clipart {
namespace {

// One field of each of five types; the read-back test expects Parse to return this same list.
std::vector<FieldDescriptor> Fields() {
  return {{"NAME", FieldType::kCharacter, 6, 0},
          {"SIZE", FieldType::kNumeric, 6, 0},
          {"BORN", FieldType::kDate, 8, 0},
          {"OK", FieldType::kLogical, 1, 0},
          {"DATA", FieldType::kMemo, 10, 0}};
}

TEST(DbfWriterTest, WhatItWritesReadsBackFieldForField) {
  Result<DbfWriter> writer = DbfWriter::Create(Fields());
  ASSERT_TRUE(writer) << writer.error().message;
  const std::string big(1500, 'b');
  const std::string binary("\x00\x1A\x1A\xFF", 4);
  using Row = std::array<std::string_view, 5>;
  // Row 2 is all blank and is added as deleted. Row 4 holds an empty date, a "?" logical and a
  // memo containing the 0x1A pair, which only MemoBytes with its length can read back.
  const Row rows[] = {
      {"cat", "12", "20260101", "T", "short memo"},
      {"", "", "", "", ""},
      {"parrot", "-12345", "19991231", "F", big},
      {"x", "7", "", "?", binary},
  };
  // The second argument marks a record deleted, and only index 1 gets it.
  for (size_t i = 0; i < std::size(rows); ++i) ASSERT_TRUE(writer->AddRecord(rows[i], i == 1));

  Result<DbfTable> table =
      DbfTable::Parse(writer->TableBytes({2026, 12, 13}), writer->MemoBytes(), "w.dbf", "w.dbt");
  ASSERT_TRUE(table) << table.error().message;
  EXPECT_EQ(table->Fields(), Fields());
  ASSERT_EQ(table->RecordCount(), 4u);
  EXPECT_TRUE(table->Deleted(1));
  EXPECT_FALSE(table->Deleted(2));
  EXPECT_EQ(table->Raw(0, 0), "cat   ");
  // Characters are padded on the right, while numbers are right-aligned with blanks.
  EXPECT_EQ(table->Raw(0, 1), "    12");
  EXPECT_EQ(table->Raw(1, 0), "      ");
  EXPECT_EQ(*table->Integer(2, 1), -12345);
  EXPECT_EQ(table->Raw(2, 2), "19991231");
  EXPECT_EQ(*table->Memo(0, 4), "short memo");
  // An empty memo value reads back as an empty memo.
  EXPECT_EQ(*table->Memo(1, 4), "");
  EXPECT_EQ(*table->Memo(2, 4), big);
  EXPECT_EQ(*table->MemoBytes(3, 4, binary.size()), binary);
}

TEST(DbfWriterTest, HeaderAndMemoBlocksFollowTheFormat) {
  Result<DbfWriter> writer = DbfWriter::Create({{"M", FieldType::kMemo, 10, 0}});
  ASSERT_TRUE(writer);
  // 510 bytes and the end marker fill block 1 exactly; 511 spill into block 3.
  for (size_t length : {510u, 511u, 1u}) {
    // 510 bytes take block 1, and 511 bytes plus the marker (513) take blocks 2 and 3, so the
    // single byte then starts at block 4.
    const std::string memo(length, 'm');
    const std::string_view values[] = {memo};
    ASSERT_TRUE(writer->AddRecord(values));
  }
  const std::string table = writer->TableBytes({2026, 12, 13});
  EXPECT_EQ(table.substr(0, 4), "\x83\x7E\x0C\x0D");
  EXPECT_EQ(table.substr(4, 4), std::string("\x03\x00\x00\x00", 4));  // records
  // The header is 65 = 32 + 32 + 1 bytes for one field, and a record is 11 bytes, the flag plus
  // the 10-byte memo field.
  EXPECT_EQ(table.substr(8, 4), std::string("\x41\x00\x0B\x00", 4));  // header 65, record 11
  EXPECT_EQ(table[64], '\x0D');
  // Each record holds its starting block right-aligned: 1, 2 and 4.
  EXPECT_EQ(table.substr(65), "          1          2          4\x1A");

  const std::string memo = writer->MemoBytes();
  // The header block plus blocks 1 to 4.
  ASSERT_EQ(memo.size(), 5u * 512);
  EXPECT_EQ(memo.substr(0, 4), std::string("\x05\x00\x00\x00", 4));  // next free block
  EXPECT_EQ(memo.substr(512 + 510, 2), "\x1A\x1A");
  // Block 2 starts at 1024.
  EXPECT_EQ(memo.substr(1024, 511), std::string(511, 'm'));
  EXPECT_EQ(memo.substr(1024 + 511, 2), "\x1A\x1A");
  // Block 4, at 2048, holds the one-byte memo.
  EXPECT_EQ(memo.substr(2048, 3), "m\x1A\x1A");
}

TEST(DbfWriterTest, RefusesWhatTheFormatCannotHold) {
  struct FieldCase {
    const char* what;
    std::vector<FieldDescriptor> fields;
  };
  const FieldCase badFields[] = {
      {"no fields", {}},
      {"empty name", {{"", FieldType::kCharacter, 1, 0}}},
      {"name of 11 characters", {{"ABCDEFGHIJK", FieldType::kCharacter, 1, 0}}},
      {"length 0", {{"A", FieldType::kCharacter, 0, 0}}},
      {"narrow memo", {{"A", FieldType::kMemo, 8, 0}}},
  };
  for (const FieldCase& c : badFields) {
    SCOPED_TRACE(c.what);
    // Only failure is checked here, not the message.
    EXPECT_FALSE(DbfWriter::Create(c.fields));
  }

  Result<DbfWriter> writer = DbfWriter::Create(Fields());
  ASSERT_TRUE(writer);
  using Row = std::array<std::string_view, 5>;
  struct RowCase {
    Row row;
    const char* message;
  };
  // Messages count records from 1, and since no row is accepted here, each message says record 1.
  const RowCase badRows[] = {
      {{"toolong", "1", "", "", ""}, "record 1, field NAME: 7 bytes do not fit in 6"},
      {{"a", "1234567", "", "", ""}, "record 1, field SIZE: 7 digits do not fit in 6"},
      {{"a", "12a", "", "", ""}, "record 1, field SIZE: \"12a\" is not a number"},
      {{"a", "1.", "", "", ""}, "record 1, field SIZE: \"1.\" is not a number"},
      {{"a", "1", "2026-01-01", "", ""}, "record 1, field BORN: 10 bytes do not fit in 8"},
  };
  for (const RowCase& c : badRows) {
    SCOPED_TRACE(c.message);
    Status added = writer->AddRecord(c.row);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().message, c.message);
  }
  const std::string_view tooFew[] = {"a"};
  // Too few values for the five fields is refused too, and none of the refused rows is counted.
  EXPECT_FALSE(writer->AddRecord(tooFew));
  EXPECT_EQ(writer->RecordCount(), 0u);

  // A record refused after its memo was taken leaves neither a row nor memo blocks behind.
  Result<DbfWriter> memoFirst =
      DbfWriter::Create({{"DATA", FieldType::kMemo, 10, 0}, {"NAME", FieldType::kCharacter, 2, 0}});
  ASSERT_TRUE(memoFirst);
  const std::string_view refused[] = {"memo", "toolong"};
  const std::string_view accepted[] = {"memo", "ok"};
  EXPECT_FALSE(memoFirst->AddRecord(refused));
  EXPECT_EQ(memoFirst->RecordCount(), 0u);
  // Only the 512-byte header block remains.
  EXPECT_EQ(memoFirst->MemoBytes().size(), 512u);
  ASSERT_TRUE(memoFirst->AddRecord(accepted));
  EXPECT_EQ(memoFirst->MemoBytes().size(), 1024u);
  // The header is 32 + 2 * 32 + 1 = 97 bytes. The only record is a blank flag, memo block 1 and
  // "ok", followed by the 0x1A end.
  EXPECT_EQ(memoFirst->TableBytes({}).substr(32 + 64 + 1), "          1ok\x1A");
}

}  // namespace
}  // namespace tavel::clipart
