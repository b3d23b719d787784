// The encodings the text file converter offers: the list of matrices found in the home folder with its well-known positions.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "matrix/encoding_table.h"

namespace tavel {

// The list entries found by name, in the order their texts are tried.
enum class WellKnown : uint8_t {
  kTavel,
  kDefaultRoman,
  kTab,
  kUnicode,
  kTscii16,
  kTscii17,
  kLippi,
  kQuorel6,
  kQuorel5,
  kKanian,
  kTam,
};
inline constexpr size_t kWellKnownCount = 11;
inline constexpr std::array<std::string_view, kWellKnownCount> kWellKnownNames = {
    "Tavel Tamil",     "Default Roman", "TAB",         "Unicode_Tamil",  "TSCII 1.6 Tamil",
    "TSCII 1.7 Tamil", "Lippi Tamil",   "Quorel 6 & 7 Tamil", "Quorel 5 Tamil", "Kanian",
    "TAM"};

// The list entry an identifier selects; nothing for an identifier without one.
std::optional<WellKnown> WellKnownFor(ConverterId id);

inline constexpr int kMaxEncodings = 50;
inline constexpr std::string_view kTooManyEncodingsMessage = "Max no. of encoding exceeded";
inline constexpr std::string_view kTooManyEncodingsTitle = "Quorel File Converter";

struct EncodingEntry {
  std::filesystem::path path;  // the matrix file
  std::string name;            // its encoding name, shown in the drop-down lists
};

// The encodings offered by the converter: one entry per matrix of the home folder.
class EncodingList {
 public:
  // Lists the "*.mtx" files of `home` in name order, at most 50. `message` is the "Max no.
  // of encoding exceeded" text when there were more.
  static EncodingList Build(const std::filesystem::path& home);

  const std::vector<EncodingEntry>& entries() const { return entries_; }
  // The entry whose name last contained the well-known text; 0 when none did.
  int Position(WellKnown which) const { return positions_[static_cast<size_t>(which)]; }
  // The list position an identifier selects, or nothing for an identifier without one.
  std::optional<int> PositionFor(ConverterId id) const;
  const std::string& message() const { return message_; }

  // Adds one entry as the list building does (exposed for callers that assemble a list
  // themselves); false once the list is full.
  bool Add(EncodingEntry entry);

 private:
  std::vector<EncodingEntry> entries_;
  std::array<int, kWellKnownCount> positions_{};
  std::string message_;
};

// The item text of a matrix file: the line after the version line that follows the leading
// '#' lines, without its line end. Nothing when the file ends before it.
std::optional<std::string> MatrixNameLine(std::string_view content);

}  // namespace tavel
