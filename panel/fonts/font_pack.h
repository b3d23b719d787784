// Font packages (".fpk"): the suite's screen fonts travel inside them. A package is a
// 50-byte block, the 35-byte package name, a 10-byte field stored with 9 added to each
// byte, the font count as 9 decimal characters, then per font its size as 8 decimal
// characters, a 34-byte entry (the file name with 128 added to each character, ending at
// the first zero) and the font's bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "tavel/result.h"

namespace tavel::fonts {

inline constexpr size_t kPackBlockSize = 50;
inline constexpr size_t kPackNameSize = 35;
inline constexpr size_t kPackFieldSize = 10;
inline constexpr size_t kPackCountDigits = 9;
inline constexpr size_t kFontSizeDigits = 8;
inline constexpr size_t kFontEntrySize = 34;
inline constexpr size_t kFontNameSize = 32;

struct PackedFont {
  std::string name;   // file name, e.g. "Tv_Serenka.ttf"
  std::string bytes;
};

// The package name as stored: at most kPackNameSize bytes, cut only between whole UTF-8
// characters.
std::string_view FitPackageName(std::string_view name);

// Builds a package; the package name is cut as FitPackageName does. Names longer than 31 characters or holding characters below 32 are
// refused, as are more fonts or bigger fonts than the decimal fields can count.
Result<std::string> WriteFontPack(std::string_view package_name, std::string_view field,
                                  const std::vector<PackedFont>& fonts);

// The reads of a package, in order; a short read reports the number of the read that
// failed (1 = the 50-byte block ... 6 = a font's entry, 9 = the copy of its bytes).
enum class PackRead : int {
  kBlock = 1, kName, kField, kCount, kSize, kEntry, kTempFolder, kTempFile, kCopy,
};
std::string PackErrorText(PackRead read);  // "Quorel Font Error: FCT00n"

struct PackHeader {
  std::string name;   // the 35 bytes up to the first zero
  std::string field;  // with 9 taken off each byte
  uint32_t count = 0;
};

// Reads one package from `in`, handing each font's name and size to `on_font`, which must
// consume exactly `size` bytes from the stream it is given (or fail). Stops at the first
// short read and reports it; fonts handed over before that are kept by the caller.
class FontPackReader {
 public:
  using FontSink = std::function<Status(const std::string& name, uint64_t size, std::istream& in)>;
  struct Outcome {
    PackHeader header;
    uint32_t fonts_read = 0;
    std::vector<std::string> errors;  // the "Quorel Font Error: ..." texts met
    uint64_t errorOffset = 0;         // where in the package the failing read started
  };
  static Outcome Read(std::istream& in, const FontSink& on_font);
};

// Whether a file name taken from a package is a plain file name we may use: no folders, no
// "..", nothing hidden, no control characters.
bool IsPlainFileName(std::string_view name);

}  // namespace tavel::fonts
