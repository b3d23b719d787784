/*
 * Tests Catalogue on tables built in memory. Build writes the rows with DbfWriter, parses the two
 * byte strings back with DbfTable::Parse and hands the table to Catalogue::FromTable, so each test
 * runs the writer, the parser and the catalogue together. The tests cover the order of records,
 * deleted records, padded names, pictures that contain 0x1A bytes, and the errors for bad
 * FILE_SIZE values and for missing or mistyped fields.
 */
#include "clipart/core/catalogue.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "clipart/core/dbf_writer.h"

namespace tavel::clipart {
namespace {

using Row = std::array<std::string_view, 5>;

// Rows whose English name starts with '*' are written as deleted records.
Result<Catalogue> Build(std::vector<FieldDescriptor> fields, const std::vector<Row>& rows) {
  Result<DbfWriter> writer = DbfWriter::Create(std::move(fields));
  // An error from any step (Create, AddRecord, Parse or FromTable) is returned as the catalogue's
  // error.
  if (!writer) return writer.error();
  for (const Row& row : rows) {
    Status added = writer->AddRecord(row, row[0].starts_with('*'));
    if (!added) return added.error();
  }
  Result<DbfTable> table = DbfTable::Parse(writer->TableBytes({}), writer->MemoBytes(), "c.dbf", "c.dbt");
  if (!table) return table.error();
  return Catalogue::FromTable(std::move(*table));
}

TEST(CatalogueTest, ListsEveryRecordAndGivesThePictureAfterItsHeader) {
  // The last picture holds the memo end marker itself; FILE_SIZE still finds its end. A
  // deleted record is still a line of the list.
  const std::string first = StoredPicture("first picture");
  // The explicit length 8 makes the string hold exactly "two", two 0x1A bytes and "two".
  const std::string second = StoredPicture(std::string("two\x1A\x1Atwo", 8));
  const std::string firstSize = std::to_string(first.size());
  const std::string secondSize = std::to_string(second.size());
  Result<Catalogue> catalogue = Build(CatalogueFields(), {
      {"Cat", "\xAA\xBB", "animals/cat.svg", first, firstSize},
      {"*Gone", "\xAA", "gone.svg", "", ""},
      {"Bus", "\xCC", "transportation/bus.svg", second, secondSize},
  });
  ASSERT_TRUE(catalogue) << catalogue.error().message;
  ASSERT_EQ(catalogue->Count(), 3u);
  // Names keep their blank padding: English to 40 characters (3 + 37), Tamil to 60 (1 + 59).
  EXPECT_EQ(catalogue->Name(0, false), "Cat" + std::string(37, ' '));
  EXPECT_TRUE(catalogue->table().Deleted(1));
  EXPECT_EQ(catalogue->Name(1, false).substr(0, 5), "*Gone");
  EXPECT_EQ(catalogue->Name(2, true), "\xCC" + std::string(59, ' '));
  EXPECT_EQ(catalogue->FileName(2).substr(0, 22), "transportation/bus.svg");
  EXPECT_EQ(*catalogue->Picture(0), "first picture");
  EXPECT_EQ(*catalogue->Picture(2), std::string("two\x1A\x1Atwo", 8));
}

TEST(CatalogueTest, BadSizesAndMissingFieldsAreErrors) {
  const std::string stored = StoredPicture("pic");
  struct Case {
    const char* size;
    const char* message;
  };
  // In order: a FILE_SIZE too small to hold the picture header, a FILE_SIZE with no value, and one
  // larger than the 512 bytes the memo holds from the record's block onward.
  const Case cases[] = {
      {"7", "record 1: FILE_SIZE 7 is smaller than the picture header"},
      {"", "c.dbf: record 1, field FILE_SIZE: no value"},
      {"600", "c.dbt: block 1 (record 1, field IMG_DATA): 600 bytes expected, the file holds 512 from there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Result<Catalogue> catalogue = Build(CatalogueFields(), {{"a", "b", "c", stored, c.size}});
    // The catalogue still opens, because a bad size only shows when Picture reads that record.
    ASSERT_TRUE(catalogue);
    Result<std::string_view> picture = catalogue->Picture(0);
    ASSERT_FALSE(picture);
    EXPECT_EQ(picture.error().message, c.message);
  }

  std::vector<FieldDescriptor> noSize = CatalogueFields();
  noSize.pop_back();
  // The replacement is numeric and 10 wide but is named one letter short, so the lookup by name
  // fails.
  noSize.push_back({"FILE_SIZ", FieldType::kNumeric, 10, 0});
  Result<Catalogue> missing = Build(noSize, {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "the catalogue has no field FILE_SIZE");
  std::vector<FieldDescriptor> textSize = CatalogueFields();
  // The field is still found by name; only its type makes the catalogue fail.
  textSize.back().type = FieldType::kCharacter;
  Result<Catalogue> wrongType = Build(textSize, {});
  ASSERT_FALSE(wrongType);
  EXPECT_EQ(wrongType.error().message, "the catalogue's field FILE_SIZE has the type 'C', not 'N'");
}

}  // namespace
}  // namespace tavel::clipart
