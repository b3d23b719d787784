// The shipped catalogue: every record readable, every picture a whole Windows metafile,
// the names those of the generator's list, the Tamil ones in Tavel bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "clipart/core/catalogue.h"
#include "clipart/gen/tavel_names.h"

namespace tavel::clipart {
namespace {

// TAVEL_SOURCE_DIR when it is set, else the current directory; the list, matrices and catalogue
// below are found relative to it.
std::filesystem::path SourceDir() {
  const char* dir = std::getenv("TAVEL_SOURCE_DIR");
  return dir ? dir : ".";
}

// Reads n bytes little-endian, starting at at; the caller must keep at + n within b. For example,
// bytes 0C 00 with n = 2 give 12.
uint32_t Le(std::string_view b, size_t at, size_t n) {
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= uint32_t{static_cast<uint8_t>(b[at + i])} << (8 * i);
  return v;
}

// Empty when the bytes are a metafile whose records run exactly to its end record.
std::string MetafileProblem(std::string_view wmf) {
  size_t at = 0;
  // A placeable header, marked by this key, puts 22 bytes in front of the standard header; the
  // rest of the checks run on what follows it.
  if (wmf.size() >= 22 && Le(wmf, 0, 4) == 0x9AC6CDD7) at = 22;  // placeable header
  if (wmf.size() < at + 18) return "shorter than a metafile header";
  const std::string_view body = wmf.substr(at);
  if (Le(body, 0, 2) != 1 && Le(body, 0, 2) != 2) return "unknown metafile type";
  if (Le(body, 2, 2) != 9) return "header size is not 9 words";
  // The header's size at offset 6 counts 16-bit words, so doubled it must equal the body's length;
  // uint64_t keeps the doubling from overflowing.
  if (uint64_t{Le(body, 6, 4)} * 2 != body.size()) return "size in the header differs from the bytes";
  size_t record = 18;
  while (record + 6 <= body.size()) {
    const uint64_t words = Le(body, record, 4);
    const uint32_t function = Le(body, record + 4, 2);
    // Each record opens with its size in words, at least 3 (the size itself and the function); a
    // record reaching past the body fails.
    if (words < 3 || record + words * 2 > body.size()) return "record at " + std::to_string(record) + " overruns";
    record += static_cast<size_t>(words * 2);
    // Function 0 is the end record, and it must be the last bytes of the body.
    if (function == 0) return record == body.size() ? "" : "bytes after the end record";
  }
  return "no end record";
}

std::string Trimmed(std::string_view text) {
  // For text that is all blanks, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
  // result is empty.
  return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

TEST(CatalogueDataTest, MetafileCheckSeesDamage) {
  // A minimal metafile: header (18 bytes, 12 words in all) and the end record.
  std::string wmf("\x01\x00\x09\x00\x00\x03\x0C\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00"
                  "\x03\x00\x00\x00\x00\x00", 24);
  // The header says 12 words (0x0C at offset 6), which is 24 bytes, and the end record of 3 words
  // fills bytes 18..23.
  EXPECT_EQ(MetafileProblem(wmf), "");
  // Cut to 20 bytes, the size in the header no longer matches the bytes.
  EXPECT_NE(MetafileProblem(wmf.substr(0, 20)), "");
  std::string overrun = wmf;
  // The end record now claims 9 words, which is 18 bytes from offset 18, past the 24-byte body.
  overrun[18] = 9;
  EXPECT_NE(MetafileProblem(overrun), "");
}

TEST(CatalogueDataTest, ShippedCatalogueHoldsTheListedPictures) {
  std::map<std::string, std::pair<std::string, std::string>> listed;  // source: names
  std::ifstream list(SourceDir() / "clipart/gen/pictures.tsv");
  ASSERT_TRUE(list);
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t a = line.find('\t');
    const size_t b = line.find('\t', a + 1);
    // Each line is source, English name and Tamil name, separated by tabs, and the map is keyed by
    // source.
    listed[line.substr(0, a)] = {line.substr(a + 1, b - a - 1), line.substr(b + 1)};
  }
  Result<TavelNames> names = TavelNames::Load(SourceDir() / "data/matrices");
  ASSERT_TRUE(names) << names.error().message;

  Result<Catalogue> catalogue = Catalogue::Open(SourceDir() / "data/clipart" / kCatalogueTable);
  ASSERT_TRUE(catalogue) << catalogue.error().message;
  EXPECT_GE(catalogue->Count(), 300u);
  std::set<std::string> english;
  for (size_t i = 0; i < catalogue->Count(); ++i) {
    const std::string source = Trimmed(catalogue->FileName(i));
    SCOPED_TRACE(source);
    EXPECT_FALSE(catalogue->table().Deleted(i));
    ASSERT_TRUE(listed.count(source));
    const auto& [englishName, tamilName] = listed[source];
    EXPECT_EQ(Trimmed(catalogue->Name(i, false)), englishName);
    // insert reports false on a second record with the same English name.
    EXPECT_TRUE(english.insert(englishName).second) << "named twice";
    const std::string tavel = Trimmed(catalogue->Name(i, true));
    // The names are checked both ways: the stored Tavel bytes convert to the listed Tamil, and
    // converting the listed Tamil gives the same bytes.
    EXPECT_EQ(names->ToUnicode(tavel), tamilName);
    EXPECT_EQ(*names->FromUnicode(tamilName), tavel);
    Result<std::string_view> picture = catalogue->Picture(i);
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(MetafileProblem(*picture), "");
  }
}

}  // namespace
}  // namespace tavel::clipart
