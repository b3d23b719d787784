/*
 * Builds the list of matrix encodings the converter offers from a home folder. Build collects the
 * ".mtx" files, sorts them by lower-cased file name, reads the first 64 KiB of each to take its
 * name from MatrixNameLine, and passes every entry to Add. Add records, for each well-known name,
 * the index of the latest entry whose name contains it. WellKnownFor maps source and target
 * identifiers onto the same well-known slot, and PositionFor joins that mapping with the recorded
 * positions.
 */
#include "panel/converter/encodings.h"
#include "tavel/text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

namespace tavel {
namespace {

// Compared without case, so "X.MTX" counts as well as "x.mtx".
bool HasMtxExtension(const std::filesystem::path& p) { return EqualsIgnoringCase(p.extension().string(), ".mtx"); }

// The name line sits within the first few lines; a matrix file's head is far smaller.
constexpr size_t kHeadBytes = 64 * 1024;

// Nothing when the file cannot be opened; a file shorter than kHeadBytes gives a head of exactly
// the bytes fread returned.
std::optional<std::string> ReadHead(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return std::nullopt;
  std::string head(kHeadBytes, '\0');
  head.resize(std::fread(head.data(), 1, head.size(), f.get()));
  return head;
}

}  // namespace

std::optional<WellKnown> WellKnownFor(ConverterId id) {
  switch (id) {
    case ConverterId::kRomanised:
    case ConverterId::kTargetRomanised: return WellKnown::kDefaultRoman;
    case ConverterId::kTavel:
    case ConverterId::kTargetTavel: return WellKnown::kTavel;
    case ConverterId::kTscii17:
    case ConverterId::kTargetTscii17: return WellKnown::kTscii17;
    case ConverterId::kTab:
    case ConverterId::kTargetTab: return WellKnown::kTab;
    case ConverterId::kTam: return WellKnown::kTam;
    case ConverterId::kQuorel6: return WellKnown::kQuorel6;
    case ConverterId::kUnicode:
    case ConverterId::kTargetUnicode: return WellKnown::kUnicode;
    case ConverterId::kTscii16: return WellKnown::kTscii16;
    case ConverterId::kLippi:
    case ConverterId::kTargetLippi: return WellKnown::kLippi;
    case ConverterId::kKanian: return WellKnown::kKanian;
    case ConverterId::kNone:
    case ConverterId::kTargetChosen: break;
  }
  return std::nullopt;
}

// Example: "# a\n# b\n1.0\nTamil X\r\n" skips both '#' lines, takes "1.0" as the version line and
// returns "Tamil X". An empty line stops the '#' skipping and is itself taken as the version line.
std::optional<std::string> MatrixNameLine(std::string_view content) {
  size_t pos = 0;
  auto next_line = [&](std::string_view& line) {
    if (pos >= content.size()) return false;
    size_t end = content.find('\n', pos);
    if (end == std::string_view::npos) end = content.size();
    line = content.substr(pos, end - pos);
    // After the last line, pos passes the end, so the next call reports no more lines.
    pos = end + 1;
    return true;
  };
  std::string_view line;
  do {
    if (!next_line(line)) return std::nullopt;
  } while (!line.empty() && line[0] == '#');
  // `line` is the version line; the name follows it.
  if (!next_line(line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return std::string(line);
}

bool EncodingList::Add(EncodingEntry entry) {
  if (entries_.size() >= static_cast<size_t>(kMaxEncodings)) return false;
  const int index = static_cast<int>(entries_.size());
  // Names are tested in kWellKnownNames order and only the first match counts for this entry; a
  // later entry containing the same text replaces the earlier position.
  for (size_t w = 0; w < kWellKnownCount; ++w) {
    if (entry.name.find(kWellKnownNames[w]) != std::string::npos) {
      positions_[w] = index;
      break;
    }
  }
  entries_.push_back(std::move(entry));
  return true;
}

EncodingList EncodingList::Build(const std::filesystem::path& home) {
  EncodingList list;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // An error opening or advancing the directory ends the scan quietly, keeping the files found so
  // far.
  for (std::filesystem::directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec)) {
    if (HasMtxExtension(it->path()) && !it->is_directory(ec)) files.push_back(it->path());
  }
  // Directory order is arbitrary here; name order keeps the list (and which 50 are shown)
  // the same from one run to the next.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    const std::string la = LowerCase(a.filename().string()), lb = LowerCase(b.filename().string());
    // File names equal apart from case fall back to an exact comparison, so the order is strict.
    return la != lb ? la < lb : a.filename() < b.filename();
  });
  for (const auto& file : files) {
    // The message is set only when a 51st file exists; the files after it are not listed.
    if (list.entries_.size() >= static_cast<size_t>(kMaxEncodings)) {
      list.message_ = std::string(kTooManyEncodingsMessage);
      break;
    }
    std::string name;
    if (auto head = ReadHead(file)) {
      // A file without a name line is still offered, under its file name.
      name = MatrixNameLine(*head).value_or(file.filename().string());
    } else {
      // A file that cannot be read is still listed, under its full path.
      name = file.string();
    }
    list.Add({file, std::move(name)});
  }
  return list;
}

// Identifiers that WellKnownFor does not map, such as kNone and kTargetChosen, give nothing.
std::optional<int> EncodingList::PositionFor(ConverterId id) const {
  const std::optional<WellKnown> which = WellKnownFor(id);
  if (!which) return std::nullopt;
  return Position(*which);
}

}  // namespace tavel
