// Feeds arbitrary text to the .reg reader. Whatever it reads must write out and read back as
// the same tree with no problems, and writing that again must give the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/registry/reg_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavel::registry;
  if (data == nullptr) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedFile first = ParseRegFile(text, "HKEY_CURRENT_USER");
  const std::string written = FormatRegFile(first.root, "HKEY_CURRENT_USER");
  const ParsedFile again = ParseRegFile(written, "HKEY_CURRENT_USER");
  if (!again.problems.empty()) {
    std::fprintf(stderr, "written file does not read back: %s\n", again.problems[0].c_str());
    std::abort();
  }
  if (!(again.root == first.root)) {
    std::fprintf(stderr, "written file reads back different\n");
    std::abort();
  }
  if (FormatRegFile(again.root, "HKEY_CURRENT_USER") != written) {
    std::fprintf(stderr, "writing is not stable\n");
    std::abort();
  }
  return 0;
}
