// Reads arbitrary bytes as a table and its memo file (the input split at its first
// "\n--memo--\n", or all table), then reads every field of every record.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "clipart/core/catalogue.h"
#include "clipart/core/dbf_table.h"

// The table is everything before the first "\n--memo--\n", or the whole input when the marker is
// absent (split is npos, so substr(0, npos) takes it all); the marker bytes belong to neither
// part.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavel::clipart;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kSplit = "\n--memo--\n";
  const size_t split = input.find(kSplit);
  // The memo stays empty unless the marker was found, so Parse is also fed tables that have no
  // memo file.
  std::optional<std::string> memo;
  // The memo is everything after the marker; a marker at the very end gives an empty memo, which
  // is not the same as no memo.
  if (split != std::string_view::npos) memo = std::string(input.substr(split + kSplit.size()));
  tavel::Result<DbfTable> table =
      DbfTable::Parse(std::string(input.substr(0, split)), memo, "f.dbf", "f.dbt");
  if (!table) return 0;
  size_t total = 0;
  for (size_t record = 0; record < table->RecordCount(); ++record) {
    total += table->Deleted(record);
    for (size_t field = 0; field < table->Fields().size(); ++field) {
      total += table->Raw(record, field).size();
      // Only the low bit of an integer is added, so a value of any size adds at most 1.
      if (auto value = table->Integer(record, field)) total += static_cast<size_t>(*value & 1);
      if (auto text = table->Memo(record, field)) total += text->size();
      if (auto bytes = table->MemoBytes(record, field, size)) total += bytes->size();
    }
  }
  // The table is moved into the catalogue here, so it must not be touched after this line.
  tavel::Result<Catalogue> catalogue = Catalogue::FromTable(std::move(*table));
  if (catalogue) {
    for (size_t record = 0; record < catalogue->Count(); ++record) {
      total += catalogue->Name(record, true).size();
      if (auto picture = catalogue->Picture(record)) total += picture->size();
    }
  }
  // Every read feeds total, and the return value depends on it.
  return total == 1 ? 1 : 0;
}
