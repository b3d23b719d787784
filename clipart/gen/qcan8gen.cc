// Writes the clip art catalogue from a list of converted pictures:
//   qcan8gen LIST MATRIX_FOLDER OUTPUT_FOLDER
// LIST has one picture a line: English name, Tamil name (UTF-8), source file name and the
// metafile's path, separated by tabs. make_catalogue.py prepares it; see there.
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "clipart/core/catalogue.h"
#include "clipart/core/dbf_writer.h"
#include "clipart/gen/tavel_names.h"
#include "tavel/files.h"

namespace {

using namespace tavel;
using namespace tavel::clipart;

// The catalogue's edition; fixed so that the same list gives the same bytes.
constexpr DbfDate kEdition{2026, 12, 13};

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> parts;
  std::stringstream stream(line);
  std::string part;
  while (std::getline(stream, part, '\t')) parts.push_back(part);
  return parts;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "qcan8gen: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Fail("usage: qcan8gen LIST MATRIX_FOLDER OUTPUT_FOLDER");
  const std::filesystem::path output = argv[3];
  Result<std::string> list = ReadWholeFile(argv[1]);
  if (!list) return Fail(list.error().message);
  Result<TavelNames> names = TavelNames::Load(argv[2]);
  if (!names) return Fail(names.error().message);
  Result<DbfWriter> writer = DbfWriter::Create(CatalogueFields());
  if (!writer) return Fail(writer.error().message);

  std::stringstream lines(*list);
  std::string line;
  size_t lineNumber = 0;
  while (std::getline(lines, line)) {
    ++lineNumber;
    const std::string where = std::string(argv[1]) + ":" + std::to_string(lineNumber) + ": ";
    const std::vector<std::string> parts = SplitTabs(line);
    if (parts.size() != 4) return Fail(where + "expected 4 tab-separated columns");
    Result<std::string> tamil = names->FromUnicode(parts[1]);
    if (!tamil) return Fail(where + tamil.error().message);
    Result<std::string> metafile = ReadWholeFile(parts[3]);
    if (!metafile) return Fail(where + parts[3] + ": " + metafile.error().message);
    const std::string stored = StoredPicture(*metafile);
    const std::string size = std::to_string(stored.size());
    const std::string_view values[] = {parts[0], *tamil, parts[2], stored, size};
    Status added = writer->AddRecord(values);
    if (!added) return Fail(where + added.error().message);
  }
  std::filesystem::create_directories(output);
  for (auto [name, bytes] : {std::pair{kCatalogueTable, writer->TableBytes(kEdition)},
                             std::pair{kCatalogueMemo, writer->MemoBytes()}}) {
    Status written = WriteFileAtomically(output / name, bytes);
    if (!written) return Fail((output / name).string() + ": " + written.error().message);
  }
  std::printf("qcan8gen: %zu pictures written to %s\n", writer->RecordCount(), output.c_str());
  return 0;
}
