/*
 * Checks DbfTable by feeding it table and memo bytes built by hand, so the reader is tested
 * against the byte layout rather than against DbfWriter. HandTable lays out the 32-byte header,
 * one 32-byte descriptor per field, the 0x0D end mark, the records and a closing 0x1A. HandMemo
 * places memos in 512-byte blocks, and Animal pads the fields of the three-column sample table.
 * Parse works on bytes in memory and Open reads files from disk. Damage to the whole table is
 * refused by Parse, while damage inside one field or memo shows only when that value is read.
 */
#include "clipart/core/dbf_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace tavel::clipart {
namespace {

// Table bytes written out field by field, independent of the writer.
struct HandTable {
  // One descriptor: the name fills the first bytes of its 32-byte entry, the type goes at offset
  // 11 and the length at offset 16, and every other byte stays zero.
  struct Field {
    std::string name;
    char type;
    uint8_t length;
  };
  std::vector<Field> fields;
  // Each record string must already be exactly the record length, starting with its flag byte;
  // Bytes copies them as they are.
  std::vector<std::string> records;  // each with its deleted flag

  // Count, header length and record length are derived from fields and records, so a test damages
  // them by overwriting bytes afterwards. For kAnimals the header is 32 + 3 * 32 + 1 = 129 bytes
  // and a record is 1 + 8 + 5 + 10 = 24 bytes. The version defaults to 0x83, the same first byte
  // the writer test expects.
  std::string Bytes(uint8_t version = 0x83) const {
    std::string b(32, '\0');
    b[0] = static_cast<char>(version);
    b[1] = 126;
    b[2] = 12;
    b[3] = 13;
    const size_t count = records.size();
    // Record count as four little-endian bytes at offsets 4 to 7; 3 records give 03 00 00 00.
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
    const size_t header = 32 + 32 * fields.size() + 1;
    size_t length = 1;
    for (const Field& f : fields) length += f.length;
    // Header and record lengths are two little-endian bytes each, at offsets 8-9 and 10-11.
    b[8] = static_cast<char>(header & 0xFF);
    b[9] = static_cast<char>(header >> 8);
    b[10] = static_cast<char>(length & 0xFF);
    b[11] = static_cast<char>(length >> 8);
    for (const Field& f : fields) {
      std::string d(32, '\0');
      d.replace(0, f.name.size(), f.name);
      d[11] = f.type;
      d[16] = static_cast<char>(f.length);
      b += d;
    }
    // The end mark sits right after the last descriptor, at offset header - 1, which is 128 for
    // kAnimals; the "header end missing" case overwrites exactly this byte.
    b += '\x0D';
    for (const std::string& r : records) b += r;
    b += '\x1A';
    return b;
  }
};

// A memo file with memos at the given blocks (each followed by 1A 1A), block 0 the header.
std::string HandMemo(const std::vector<std::pair<size_t, std::string>>& memos, size_t blocks) {
  // Blocks are 512 bytes. The file starts as blocks * 512 zero bytes and grows only if a memo runs
  // past that.
  std::string m(blocks * 512, '\0');
  // Only the low byte of the block count is written, so the header value is exact only below 256
  // blocks.
  m[0] = static_cast<char>(blocks);
  for (const auto& [block, text] : memos) {
    const std::string stored = text + "\x1A\x1A";
    if (m.size() < block * 512 + stored.size()) m.resize(block * 512 + stored.size(), '\0');
    m.replace(block * 512, stored.size(), stored);
  }
  return m;
}

// A record of the animals table: NAME C 8 (padded on the right), COUNT N 5 and NOTES M 10
// (padded on the left), each given as stored when it fills its width.
std::string Animal(char flag, std::string name, std::string count, std::string notes) {
  // The name is cut or padded on the right to 8 bytes, and the count and memo block number are
  // padded on the left to 5 and 10. A value already longer stays as given and lengthens the
  // record, so "1.5" becomes "  1.5".
  name.resize(8, ' ');
  count.insert(0, 5 - std::min<size_t>(5, count.size()), ' ');
  notes.insert(0, 10 - std::min<size_t>(10, notes.size()), ' ');
  return flag + name + count + notes;
}

// Three records: Cat with memo block 1, a deleted Dog with a blank memo field, and Parrot with
// memo block 3. The tests index records and fields from 0, while error messages count them from 1.
const HandTable kAnimals{{{"NAME", 'C', 8}, {"COUNT", 'N', 5}, {"NOTES", 'M', 10}},
                         {Animal(' ', "Cat", "12", "1"), Animal('*', "Dog", "-3", ""),
                          Animal(' ', "Parrot", "7", "3")}};

Result<DbfTable> ParseAnimals(const std::string& memo) {
  return DbfTable::Parse(kAnimals.Bytes(), memo, "t.dbf", "t.dbt");
}

TEST(DbfTableTest, ReadsFieldsRecordsDeletedFlagsAndMemos) {
  const std::string memo = HandMemo({{1, "whiskers"}, {3, "talks"}}, 4);
  Result<DbfTable> table = ParseAnimals(memo);
  ASSERT_TRUE(table) << table.error().message;
  ASSERT_EQ(table->RecordCount(), 3u);
  ASSERT_EQ(table->Fields().size(), 3u);
  EXPECT_EQ(table->Fields()[1], (FieldDescriptor{"COUNT", FieldType::kNumeric, 5, 0}));
  // Field lookup ignores case, so "notes" finds NOTES; an unknown name gives nullopt rather than
  // an error.
  EXPECT_EQ(table->FieldIndex("notes"), 2u);
  EXPECT_EQ(table->FieldIndex("NOPE"), std::nullopt);

  // Raw hands back the stored bytes with their padding.
  EXPECT_EQ(table->Raw(0, 0), "Cat     ");
  EXPECT_EQ(table->Raw(2, 0), "Parrot  ");
  EXPECT_FALSE(table->Deleted(0));
  EXPECT_TRUE(table->Deleted(1));
  EXPECT_EQ(*table->Integer(0, 1), 12);
  EXPECT_EQ(*table->Integer(1, 1), -3);
  EXPECT_EQ(*table->Memo(0, 2), "whiskers");
  EXPECT_EQ(*table->Memo(1, 2), "");  // blank block number
  EXPECT_EQ(*table->Memo(2, 2), "talks");
  // MemoBytes reads a given count of bytes from the block and ignores the marker, so 7 bytes take
  // "talks" plus both 0x1A bytes.
  EXPECT_EQ(*table->MemoBytes(2, 2, 7), "talks\x1A\x1A");
}

TEST(DbfTableTest, MemosOfAnyLengthAcrossBlockBoundaries) {
  // 510 bytes and the marker fill one block exactly; 511 puts the marker across the
  // boundary; 512, 1024 and past need further blocks.
  for (size_t length : {0u, 1u, 509u, 510u, 511u, 512u, 513u, 1022u, 1024u, 1025u, 5000u}) {
    SCOPED_TRACE(length);
    std::string text(length, 'x');
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
    // One header block plus the blocks that the text and its two-byte marker need, rounded up:
    // length 510 gives 1 + 1 = 2 blocks, and 511 gives 1 + 2 = 3.
    const size_t blocks = 1 + (length + 2 + 511) / 512;
    // A single memo field holding block 1, right-aligned in its 10 bytes after the blank flag.
    HandTable t{{{"M", 'M', 10}}, {" " + std::string(9, ' ') + "1"}};
    Result<DbfTable> table = DbfTable::Parse(t.Bytes(), HandMemo({{1, text}}, blocks), "t.dbf", "t.dbt");
    ASSERT_TRUE(table) << table.error().message;
    Result<std::string_view> memo = table->Memo(0, 0);
    ASSERT_TRUE(memo) << memo.error().message;
    EXPECT_EQ(*memo, text);
    // Reading the exact length with MemoBytes must give the same text as the marker scan.
    Result<std::string_view> exact = table->MemoBytes(0, 0, length);
    ASSERT_TRUE(exact);
    EXPECT_EQ(*exact, text);
  }
}

TEST(DbfTableTest, BinaryMemoHoldingTheMarkerIsReadByLength) {
  // The picture holds the 0x1A 0x1A pair inside it, so Memo stops after "ab" and only MemoBytes
  // with the full length of 6 returns all of it.
  const std::string picture = std::string("ab\x1A\x1A", 4) + "cd";
  HandTable t{{{"M", 'M', 10}}, {"          1"}};
  Result<DbfTable> table = DbfTable::Parse(t.Bytes(), HandMemo({{1, picture}}, 2), "t.dbf", "t.dbt");
  ASSERT_TRUE(table);
  EXPECT_EQ(*table->Memo(0, 0), "ab");
  EXPECT_EQ(*table->MemoBytes(0, 0, picture.size()), picture);

  // A lone 0x1A is text, not the end.
  Result<DbfTable> lone = DbfTable::Parse(t.Bytes(), HandMemo({{1, "x\x1Ay"}}, 2), "t.dbf", "t.dbt");
  ASSERT_TRUE(lone);
  EXPECT_EQ(*lone->Memo(0, 0), "x\x1Ay");
}

TEST(DbfTableTest, DamagedTablesAreRefusedWithTheReason) {
  const std::string good = kAnimals.Bytes();
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // Copies the good kAnimals bytes with one byte replaced, for example offset 10 for the record
  // length or 129 + 24 for the flag of the second record.
  auto with = [&](size_t at, char byte) {
    std::string b = good;
    b[at] = byte;
    return b;
  };
  // Tables whose descriptors the parser must refuse; they hold no records, so only the header is
  // at stake.
  HandTable noFields{{}, {}};
  HandTable zeroLength{{{"A", 'C', 0}}, {}};
  HandTable badType{{{"A", 'X', 3}}, {}};
  HandTable wideMemo{{{"A", 'M', 4}}, {}};
  HandTable noName{{{"", 'C', 3}}, {}};
  // The cut at 129 + 24 + 10 ends 10 bytes into the second record, leaving one whole record. The
  // "header end missing" case turns the 0x0D at 128 into a blank, so the parser reads it as the
  // start of a fourth descriptor.
  const Case cases[] = {
      {"empty file", "", "t.dbf: truncated: 0 bytes, shorter than the 32-byte header"},
      {"cut inside the header", good.substr(0, 20), "t.dbf: truncated: 20 bytes"},
      {"cut inside the descriptors", good.substr(0, 60), "t.dbf: truncated: the header claims 129 bytes, the file holds 60"},
      {"cut inside the records", good.substr(0, 129 + 24 + 10),
       "t.dbf: truncated: the header promises 3 records, the file holds 1 whole ones"},
      {"other version", with(0, '\x8B'), "t.dbf: not a dBASE III table (version byte 0x8B)"},
      {"record length wrong", with(10, 30), "t.dbf: header: the record length is 30 but the fields take 24 bytes"},
      {"record count too high", with(4, 4), "t.dbf: truncated: the header promises 4 records, the file holds 3"},
      {"header end missing", with(128, ' '), "t.dbf: header: field descriptor 4 is cut short"},
      {"header length short of the end mark", with(8, 96),
       "t.dbf: header: no end mark after the field descriptors"},
      {"bad deleted flag", with(129 + 24, 'x'), "t.dbf: record 2: deleted flag 0x78 is neither blank nor '*'"},
      {"no fields", noFields.Bytes(), "t.dbf: header: the table has no fields"},
      {"zero length field", zeroLength.Bytes(), "t.dbf: header: field 1 (A) has length 0"},
      {"unknown type", badType.Bytes(), "t.dbf: header: field 1 (A) has the unknown type 0x58"},
      {"memo field not 10 wide", wideMemo.Bytes(), "t.dbf: header: field 1 (A) is a memo field of length 4, not 10"},
      {"field without a name", noName.Bytes(), "t.dbf: header: field 1 has no name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The memo is a valid one-block file, so each failure must come from the table bytes.
    Result<DbfTable> table = DbfTable::Parse(c.bytes, HandMemo({}, 1), "t.dbf", "t.dbt");
    ASSERT_FALSE(table);
    // rfind(message, 0) == 0 checks only that the error starts with the expected text, so the
    // parser may append further detail.
    EXPECT_EQ(table.error().message.rfind(c.message, 0), 0u) << table.error().message;
  }
}

// Parse accepts each of these tables. The damage shows only when Integer or Memo reads the broken
// value, and the message names the record and field.
TEST(DbfTableTest, DamagedFieldsAndMemosAreErrorsOfThatRecord) {
  struct Case {
    const char* what;
    std::string record;  // NAME C 8, COUNT N 5, NOTES M 10
    std::string memo;
    bool integer;  // whether the failure is in COUNT, else in NOTES
    const char* message;
  };
  // Block 1 holds "ok" and block 2 holds "unterminated", so the file is 3 blocks, 1536 bytes.
  const std::string memo = HandMemo({{1, "ok"}, {2, "unterminated"}}, 3);
  std::string noMarker = memo;
  // "unterminated" is 12 bytes long, so this overwrites its 0x1A 0x1A marker and nothing later in
  // the file ends the memo.
  noMarker.replace(2 * 512 + 12, 2, "..");
  const Case cases[] = {
      {"blank number", Animal(' ', "x", "", "1"), memo, true, "t.dbf: record 1, field COUNT: no value"},
      {"fraction", Animal(' ', "x", "1.5", "1"), memo, true,
       "t.dbf: record 1, field COUNT: \"  1.5\" is not a whole number"},
      {"letters", Animal(' ', "x", "12ab ", "1"), memo, true,
       "t.dbf: record 1, field COUNT: \"12ab \" is not a whole number"},
      {"block not a number", Animal(' ', "x", "1", "1x "), memo, false,
       "t.dbf: record 1, field NOTES: memo block number \"       1x \" is not a number"},
      {"block 0", Animal(' ', "x", "1", "0"), memo, false,
       "t.dbt: block 0 (record 1, field NOTES): is the memo file's header"},
      {"block past the end", Animal(' ', "x", "1", "3"), memo, false,
       "t.dbt: block 3 (record 1, field NOTES): lies past the end of the memo file (1536 bytes)"},
      {"memo without end marker", Animal(' ', "x", "1", "2"), noMarker, false,
       "t.dbt: block 2 (record 1, field NOTES): the memo has no end marker before the end of the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Keeps the kAnimals descriptors but replaces its records with the single record of the case.
    HandTable t = kAnimals;
    t.records = {c.record};
    Result<DbfTable> table = DbfTable::Parse(t.Bytes(), c.memo, "t.dbf", "t.dbt");
    ASSERT_TRUE(table) << table.error().message;
    const std::string message =
        c.integer ? table->Integer(0, 1).error().message : table->Memo(0, 2).error().message;
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
  }
}

TEST(DbfTableTest, MemoReadsNeverPassTheEndOfTheMemoFile) {
  HandTable t{{{"M", 'M', 10}}, {"          1"}};
  std::string memo = HandMemo({{1, "end"}}, 2);
  memo.resize(512 + 4);  // block 1 holds "end" and half the marker, then the file stops
  Result<DbfTable> table = DbfTable::Parse(t.Bytes(), memo, "t.dbf", "t.dbt");
  ASSERT_TRUE(table);
  // The marker needs both of its bytes, so Memo fails, while MemoBytes for 4 bytes still reads up
  // to the last byte of the file.
  EXPECT_FALSE(table->Memo(0, 0));
  EXPECT_EQ(*table->MemoBytes(0, 0, 4), "end\x1A");
  Result<std::string_view> tooMuch = table->MemoBytes(0, 0, 5);
  ASSERT_FALSE(tooMuch);
  // Block 1 starts at 512 and the file ends at 516, so only 4 bytes remain for a request of 5.
  EXPECT_EQ(tooMuch.error().message, "t.dbt: block 1 (record 1, field M): 5 bytes expected, the file holds 4 from there");

  // A memo file shorter than its 512-byte header block is refused by Parse itself, not at the
  // first read.
  Result<DbfTable> shortMemo = DbfTable::Parse(t.Bytes(), std::string(100, '\0'), "t.dbf", "t.dbt");
  ASSERT_FALSE(shortMemo);
  EXPECT_EQ(shortMemo.error().message, "t.dbt: truncated: 100 bytes, shorter than the 512-byte header block");

  // Without a memo file Parse succeeds, and only memo reads fail.
  Result<DbfTable> noMemo = DbfTable::Parse(t.Bytes(), std::nullopt, "t.dbf", "t.dbt");
  ASSERT_TRUE(noMemo);
  EXPECT_EQ(noMemo->Memo(0, 0).error().message, "t.dbf: record 1, field M: the table has no memo file");
}

TEST(DbfTableTest, OpensTheMemoFileBesideTheTable) {
  const auto folder = std::filesystem::path(testing::TempDir()) / "dbf_open";
  // Starts from an empty folder so that files left by an earlier run cannot satisfy Open.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  };
  write("ANIMALS.DBF", kAnimals.Bytes());
  // With no memo file beside the table, Open fails and its message names ANIMALS.DBT.
  Result<DbfTable> missing = DbfTable::Open(folder / "ANIMALS.DBF");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find("ANIMALS.DBT"), std::string::npos) << missing.error().message;

  write("ANIMALS.DBT", HandMemo({{1, "whiskers"}}, 2));
  Result<DbfTable> table = DbfTable::Open(folder / "ANIMALS.DBF");
  ASSERT_TRUE(table) << table.error().message;
  EXPECT_EQ(*table->Memo(0, 2), "whiskers");
  // A table file that does not exist is refused as well.
  EXPECT_FALSE(DbfTable::Open(folder / "none.dbf"));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tavel::clipart
