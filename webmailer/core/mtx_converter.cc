#include "webmailer/core/mtx_converter.h"

#include "matrix/convert.h"
#include "matrix/mtx.h"

namespace tavel::webmailer {
namespace {

constexpr int kRomanised = 49200;
constexpr int kTscii17 = 49202;
constexpr int kUnicodeTarget = 49206;

}  // namespace

std::optional<std::string_view> MatrixFileFor(int identifier) {
  switch (identifier) {
    case 49200: case 49303: return "roman.mtx";
    case 49201: case 49300: return "tavel_tamil.mtx";
    case 49202: case 49301: return "tscii17_tamil.mtx";
    case 49203: case 49302: return "TAB_Tamil.mtx";
    case 49205: return "q6_tamil.mtx";
    case 49206: case 49304: return "Unicode_s.mtx";
    case 49215: return "tscii16_tamil.mtx";
    case 49216: case 49306: return "Lippi_Tamil.mtx";
    case 49217: return "kanian.mtx";
    default: return std::nullopt;
  }
}

std::string MTXConverter::PathFor(int identifier) {
  const auto file = MatrixFileFor(identifier);
  if (!file) {
    messages_.emplace_back("MTX : Unknown encoding");
    return {};
  }
  return folder_.empty() ? std::string(*file) : folder_ + "/" + std::string(*file);
}

bool MTXConverter::Convert(std::string_view text, int source, size_t capacity, int target, std::string& output) {
  messages_.clear();
  const std::string sourcePath = PathFor(source);
  const std::string targetPath = PathFor(target);
  MTX sourceMatrix;
  MTX targetMatrix;
  const bool sourceRead = !sourcePath.empty() && sourceMatrix.Read(sourcePath).ok();
  if (!sourceRead) messages_.push_back("Cannot Open Source MTX : " + sourcePath);
  const bool targetRead = !targetPath.empty() && targetMatrix.Read(targetPath).ok();
  if (!targetRead) messages_.push_back("Cannot Open Target MTX : " + targetPath);
  if (!sourceRead || !targetRead) return false;

  std::string converted = ConvertLine(sourceMatrix, targetMatrix, text, keepTags_, false);
  if (target == kUnicodeTarget) converted = LowBytesToUnicode(converted);
  // The caller's room is fixed; a result that does not fit is refused whole rather than
  // cut, so no text is lost when it replaces the original.
  if (capacity == 0 || converted.size() > capacity - 1) {
    messages_.push_back("MTX : The converted text needs more room than " + std::to_string(capacity) +
                        " bytes");
    return false;
  }
  output = std::move(converted);
  return true;
}

std::optional<std::string> RomaniseSubject(std::string_view tscii, const std::string& matrixFolder) {
  MTXConverter converter(false, matrixFolder);
  std::string out;
  if (!converter.Convert(tscii, kTscii17, 2 * tscii.size() + 1, kRomanised, out)) return std::nullopt;
  return out;
}

}  // namespace tavel::webmailer
