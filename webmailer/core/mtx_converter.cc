/*
 * Converts text between encodings by resolving each encoding identifier to a matrix file in the
 * converter's folder, reading both matrices, and running ConvertLine over them. Each Convert call
 * clears the earlier messages and records one for every step that fails. RomaniseSubject wraps a
 * single conversion from TSCII to the romanised target.
 */
#include "webmailer/core/mtx_converter.h"

#include "matrix/convert.h"
#include "matrix/encoding_table.h"
#include "matrix/mtx.h"

namespace tavel::webmailer {

std::optional<std::string_view> MatrixFileFor(int identifier) {
  // Negative identifiers are refused before the unsigned cast, which would otherwise turn them
  // into large values.
  const ConverterEncoding* e = identifier < 0 ? nullptr : FindConverterEncoding(static_cast<unsigned>(identifier));
  if (!e || e->matrixFile.empty()) return std::nullopt;
  return e->matrixFile;
}

std::string MTXConverter::PathFor(int identifier) {
  const auto file = MatrixFileFor(identifier);
  if (!file) {
    messages_.emplace_back("MTX : Unknown encoding");
    return {};
  }
  // An empty folder leaves the bare file name as the path.
  return folder_.empty() ? std::string(*file) : folder_ + "/" + std::string(*file);
}

bool MTXConverter::Convert(std::string_view text, int source, size_t capacity, int target, std::string& output) {
  messages_.clear();
  // Both paths are resolved before any read. An unknown identifier therefore adds "Unknown
  // encoding" and then a "Cannot Open" message with an empty path.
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
  // The Unicode target is widened after conversion, so the size check below sees the final length.
  if (target == Number(ConverterId::kUnicode)) converted = LowBytesToUnicode(converted);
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
  // For a 5-byte subject the room is 11, so at most 10 romanised bytes are accepted.
  if (!converter.Convert(tscii, Number(ConverterId::kTscii17), 2 * tscii.size() + 1,
                         Number(ConverterId::kRomanised), out)) return std::nullopt;
  return out;
}

}  // namespace tavel::webmailer
