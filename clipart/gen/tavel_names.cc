/*
 * Converts picture names between UTF-8 and Tavel bytes. UTF-8 is first reduced to a one-byte form
 * that keeps ASCII and maps the Tamil block onto 0x80..0xFF. A LineConverter built from the two
 * matrices then turns those bytes into Tavel bytes, and the other converter undoes that, with
 * FromOneByteForm widening the result back to UTF-8. FromUnicode accepts a name only when this
 * reverse path rebuilds the same UTF-8. Load must succeed before either conversion can run.
 */
#include "clipart/gen/tavel_names.h"

#include <optional>

#include "tavel/utf.h"

namespace tavel::clipart {
namespace {

// Unicode Tamil takes part in conversions in its one-byte form: the low byte of each unit.
constexpr char16_t kTamilBlock = 0x0B80;

std::optional<std::string> OneByteForm(std::string_view utf8) {
  const std::optional<std::u16string> units = Utf8ToUtf16(utf8);
  // Text that is not valid UTF-8 has no one-byte form.
  if (!units) return std::nullopt;
  std::string bytes;
  for (char16_t unit : *units) {
    if (unit < 0x80) {
      bytes += static_cast<char>(unit);
    } else if (unit >= kTamilBlock && unit < kTamilBlock + 0x80) {
      // For example U+0B95 becomes 0x0B95 - 0x0B80 + 0x80 = 0x95.
      bytes += static_cast<char>(unit - kTamilBlock + 0x80);
    } else {
      // Anything outside ASCII and the 128-unit Tamil block has no one-byte form, and the whole
      // name is refused.
      return std::nullopt;
    }
  }
  return bytes;
}

std::string FromOneByteForm(std::string_view bytes) {
  std::u16string units;
  for (char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    // This is the inverse of the mapping above: 0x95 becomes 0x0B80 + 0x95 - 0x80 = U+0B95, and
    // bytes below 0x80 stay as they are.
    units += b < 0x80 ? char16_t{b} : static_cast<char16_t>(kTamilBlock + b - 0x80);
  }
  return Utf16ToUtf8(units);
}

}  // namespace

Result<TavelNames> TavelNames::Load(const std::filesystem::path& matrixFolder) {
  MTX unicode;
  MTX tavel;
  // The two matrices are read in turn, and the first one that fails ends Load with its path in the
  // message.
  for (auto [mtx, name] : {std::pair{&unicode, "Unicode_s.mtx"}, std::pair{&tavel, "tavel_tamil.mtx"}}) {
    Result<MtxReadReport> read = mtx->Read(matrixFolder / name);
    if (!read) return Error{(matrixFolder / name).string() + ": " + read.error().message};
  }
  return TavelNames(unicode, tavel);
}

Result<std::string> TavelNames::FromUnicode(std::string_view utf8) {
  const std::optional<std::string> oneByte = OneByteForm(utf8);
  if (!oneByte) return Error{"\"" + std::string(utf8) + "\" is not ASCII and Unicode Tamil"};
  std::string tavel = toTavel_.ConvertLine(*oneByte, false, false);
  // A letter Tavel cannot spell changes on the way through, so the round trip is what shows it.
  if (ToUnicode(tavel) != utf8) {
    return Error{"\"" + std::string(utf8) + "\" does not come back from Tavel as it was"};
  }
  return tavel;
}

std::string TavelNames::ToUnicode(std::string_view tavel) {
  return FromOneByteForm(toUnicode_.ConvertLine(tavel, false, false));
}

}  // namespace tavel::clipart
