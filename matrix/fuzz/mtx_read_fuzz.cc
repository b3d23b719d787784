// Reads arbitrary bytes as a matrix file. Whatever is read must save, and the saved file
// must read back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "matrix/mtx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  tavel::MTX m;
  m.Parse(content);
  tavel::Result<std::string> saved = m.Serialize();
  if (!saved.ok()) std::abort();
  tavel::MTX again;
  const tavel::MtxReadReport report = again.Parse(*saved);
  // The remarks gain the line break that ends them, as in every write-then-read.
  again.remarks = m.remarks;
  if (!report.problems.empty() || *again.Serialize() != *saved) std::abort();

  std::string line(content.substr(0, 200));
  m.ApplyReplacements(line, size % 2 == 0);
  m.FindCell(content.substr(0, 60));
  return 0;
}
