// tavel-fpk: packs font files into a font package, or lists one.
//   tavel-fpk pack OUTPUT.fpk "Package name" FONT...
//   tavel-fpk list PACKAGE.fpk
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "panel/fonts/font_pack.h"
#include "tavel/files.h"
#include "tavel/utf.h"

namespace {

namespace fs = std::filesystem;

// Printed to standard output for --help and to standard error, with exit status 2, when the
// arguments fit neither command.
constexpr char kUsage[] =
    "usage: tavel-fpk pack OUTPUT.fpk \"Package name\" FONT...\n"
    "       tavel-fpk list PACKAGE.fpk\n"
    "  pack writes the fonts into a package (OUTPUT may be \"-\" for standard output);\n"
    "       the package name holds at most 35 bytes and is cut between whole characters.\n"
    "  list shows the package's name and each font's size and name.\n";

// Returns 1 so that a caller can write `return Fail(...)` and hand the exit status straight to
// main.
int Fail(const std::string& message) {
  std::fprintf(stderr, "tavel-fpk: %s\n", message.c_str());
  return 1;
}

// A name read from a package, safe to print: control characters, bytes that are no UTF-8
// and the backslash itself are shown as \xHH.
std::string Printable(std::string_view name) {
  std::string out;
  size_t pos = 0;
  while (pos < name.size()) {
    const size_t start = pos;
    const auto ch = tavel::DecodeUtf8(name, pos);
    // Copies a decoded character as it is unless it is a C0 control (below 0x20), DEL, a backslash
    // or a C1 control (0x80 to 0x9F). For example, U+00E9 is kept as its two bytes, while U+0085
    // becomes \xC2\x85.
    if (ch && *ch >= 0x20 && *ch != 0x7F && *ch != '\\' && !(*ch >= 0x80 && *ch < 0xA0)) {
      out.append(name.substr(start, pos - start));
      continue;
    }
    // When decoding fails, whatever DecodeUtf8 left in pos is dropped: only the one bad byte is
    // escaped, and decoding resumes just after it. A character that decoded but was rejected has
    // all of its bytes escaped.
    pos = ch ? pos : start + 1;
    for (size_t i = start; i < pos; ++i) {
      char hex[5];
      // Five bytes hold the backslash, the x, two hex digits and the terminating NUL.
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(name[i]));
      out += hex;
    }
  }
  return out;
}

int Pack(const char* output, std::string_view packageName, char** fontPaths, int fontCount) {
  // The target is checked first, so a wrong one fails before all fonts are read.
  auto out = tavel::OutputFile::Open(output);
  if (!out) return Fail(out.error().message);
  std::vector<tavel::fonts::PackedFont> fonts;
  for (int i = 0; i < fontCount; ++i) {
    const fs::path path = fontPaths[i];
    // The error_code keeps is_directory from throwing. A path it cannot examine counts as no
    // directory, and ReadWholeFile then reports the actual failure.
    if (std::error_code ec; fs::is_directory(path, ec)) {
      return Fail(path.string() + ": " + tavel::SystemErrorText(EISDIR) + "; give font files");
    }
    auto bytes = tavel::ReadWholeFile(path);
    if (!bytes) return Fail(bytes.error().message);
    // Each font is stored under its file name alone, without the directories of the given path.
    fonts.push_back({path.filename().string(), std::move(*bytes)});
  }
  // The warning shows the name as FitPackageName cuts it, while WriteFontPack is given the full
  // name.
  const std::string_view stored = tavel::fonts::FitPackageName(packageName);
  if (stored.size() < packageName.size()) {
    std::fprintf(stderr, "tavel-fpk: the package name is cut to %zu bytes: \"%s\"\n", stored.size(),
                 std::string(stored).c_str());
  }
  auto pack = tavel::fonts::WriteFontPack(packageName, "", fonts);
  if (!pack) return Fail(std::string(output) + ": " + pack.error().message);
  // Commit runs only after the whole package has been written.
  if (auto written = out->Write(*pack); !written) return Fail(written.error().message);
  if (auto committed = out->Commit(); !committed) return Fail(committed.error().message);
  return 0;
}

int List(const char* path) {
  if (std::error_code ec; fs::is_directory(path, ec)) {
    return Fail(std::string(path) + ": " + tavel::SystemErrorText(EISDIR));
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(std::string(path) + ": " + tavel::SystemErrorText(errno));
  auto outcome = tavel::fonts::FontPackReader::Read(
      in, [](const std::string& name, uint64_t size, std::istream& stream) -> tavel::Status {
        // Each font's bytes are skipped rather than kept. The gcount comparison detects a package
        // that ends inside a font.
        stream.ignore(static_cast<std::streamsize>(size));
        const auto got = static_cast<uint64_t>(stream.gcount());
        if (got != size) {
          return tavel::Error{"font \"" + Printable(name) + "\" is cut short: " +
                              std::to_string(got) + " of " + std::to_string(size) + " bytes"};
        }
        std::printf("%10llu  %s\n", static_cast<unsigned long long>(size), Printable(name).c_str());
        return tavel::Ok();
      });
  // The summary is printed even after errors. It shows how many fonts were read against the count
  // the header announces.
  std::printf("package \"%s\", %u of %u fonts\n", Printable(outcome.header.name).c_str(),
              outcome.fonts_read, outcome.header.count);
  for (const auto& error : outcome.errors) {
    std::fprintf(stderr, "tavel-fpk: %s: at byte %llu: %s\n", path,
                 static_cast<unsigned long long>(outcome.errorOffset), error.c_str());
  }
  // Any error the reader collected makes the exit status 1.
  return outcome.errors.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // With no arguments the command is empty, so the call falls through to the usage text and exit
  // status 2.
  const std::string_view command = argc >= 2 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Pack needs an output, a name and at least one font, hence argc of at least 5.
  if (argc >= 5 && command == "pack") return Pack(argv[2], argv[3], argv + 4, argc - 4);
  if (argc == 3 && command == "list") return List(argv[2]);
  std::fputs(kUsage, stderr);
  return 2;
}
