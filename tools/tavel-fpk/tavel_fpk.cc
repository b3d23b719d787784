// tavel-fpk: packs font files into a font package, or lists one.
//   tavel-fpk pack OUTPUT.fpk "Package name" FONT...
//   tavel-fpk list PACKAGE.fpk
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "panel/fonts/font_pack.h"
#include "tavel/files.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: tavel-fpk pack OUTPUT.fpk \"Package name\" FONT...\n"
               "       tavel-fpk list PACKAGE.fpk\n");
  return 2;
}

int Pack(int argc, char** argv) {
  std::vector<tavel::fonts::PackedFont> fonts;
  for (int i = 4; i < argc; ++i) {
    auto bytes = tavel::ReadWholeFile(argv[i]);
    if (!bytes) {
      std::fprintf(stderr, "tavel-fpk: %s\n", bytes.error().message.c_str());
      return 1;
    }
    fonts.push_back({std::filesystem::path(argv[i]).filename().string(), std::move(*bytes)});
  }
  auto pack = tavel::fonts::WriteFontPack(argv[3], "", fonts);
  if (!pack) {
    std::fprintf(stderr, "tavel-fpk: %s\n", pack.error().message.c_str());
    return 1;
  }
  if (auto written = tavel::WriteFileAtomically(argv[2], *pack); !written) {
    std::fprintf(stderr, "tavel-fpk: %s\n", written.error().message.c_str());
    return 1;
  }
  return 0;
}

int List(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "tavel-fpk: cannot open %s\n", path);
    return 1;
  }
  auto outcome = tavel::fonts::FontPackReader::Read(
      in, [](const std::string& name, uint64_t size, std::istream& stream) -> tavel::Status {
        std::printf("%10llu  %s\n", static_cast<unsigned long long>(size), name.c_str());
        stream.ignore(static_cast<std::streamsize>(size));
        if (static_cast<uint64_t>(stream.gcount()) != size) return tavel::Error{"truncated"};
        return tavel::Ok();
      });
  std::printf("package \"%s\", %u of %u fonts\n", outcome.header.name.c_str(), outcome.fonts_read,
              outcome.header.count);
  for (const auto& error : outcome.errors) std::fprintf(stderr, "tavel-fpk: %s\n", error.c_str());
  return outcome.errors.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::strcmp(argv[1], "pack") == 0) return Pack(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "list") == 0) return List(argv[2]);
  return Usage();
}
