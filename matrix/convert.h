// Converting Tamil text from one encoding to another a line at a time, through the source
// and target matrices; Unicode Tamil takes part in its one-byte form.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "matrix/line_machine.h"
#include "matrix/mtx.h"
#include "tavel/result.h"

namespace tavel {

// What a conversion writes where the matrices alone would lose or garble text: in place of a
// byte that starts no letter of the source (by byte value; an empty text keeps the byte),
// and in place of a letter the target cannot spell (its cell empty or the target's
// undefinedTag; an empty text keeps the cell as it stands). Every place the conversion
// writes `unspelled` is a place the text could not be converted (see FirstUnconverted).
struct PassThrough {
  std::array<std::string, 256> bytes;
  std::string unspelled;
};

// A conversion between two matrices, prepared once and then used for any number of lines.
// Lines are converted by walking the source's prefix indexes until the converter has seen
// enough text to pay for compiling its replacement and letter passes into a LineMachine
// (once for each value of keepTags), which is several times faster; a matrix too large for
// a machine stays with the walk. Both give the same results. It keeps copies of what it
// needs, so the matrices may change or go away afterwards. Not for use by two threads at
// once (it reuses work buffers).
class LineConverter {
 public:
  LineConverter(const MTX& source, const MTX& target, const PassThrough& passThrough = {});

  // Converts one line (normally with its line feed) and replaces `out` with the result.
  // `keepTags` passes everything from '<' to the next '>' unchanged; `commaFix` turns every
  // '>' of the output into ','. The output grows as needed; nothing is cut.
  void ConvertLine(std::string_view line, bool keepTags, bool commaFix, std::string& out);
  std::string ConvertLine(std::string_view line, bool keepTags, bool commaFix);
  // The same, appended to `out`.
  void AppendLine(std::string_view line, bool keepTags, bool commaFix, std::string& out);
  // The same line appended to a UTF-16 file's bytes: what AppendLowBytesAsUnicode does with
  // ConvertLine's result, in one pass.
  void AppendLineAsUnicode(std::string_view line, bool keepTags, bool commaFix, std::string& out);

  // Many lines at once (text cut after line feeds, as a file is): the same as converting
  // them one by one, in one run where the conversion allows (on a compiled machine, when a
  // line feed always ends whatever is under way; not inside tags with keepTags).
  void AppendLines(std::string_view lines, bool keepTags, bool commaFix, std::string& out);
  void AppendLinesAsUnicode(std::string_view lines, bool keepTags, bool commaFix, std::string& out);

  enum class Path { kTavelToTscii17, kTscii16ToTscii17, kMatrix };
  Path path() const { return path_; }
  // When lines go through a compiled machine. Compiling takes about as long as walking
  // half a megabyte, so a converter walks that much first; and it gives up on matrices
  // that would need too large a machine.
  struct MachinePolicy {
    size_t compileAfter = size_t{512} << 10;  // bytes walked before compiling
    size_t maxStates = 4096;
    size_t maxEntries = size_t{1} << 16;
  };
  void SetMachinePolicy(const MachinePolicy& policy);
  // Whether lines with this keepTags now run on a compiled machine.
  bool Compiled(bool keepTags);

  // Where in `line` (converted without keepTags) the first text that comes out as the
  // pass-through's `unspelled` starts: the offset of the byte or letter in `line`.
  std::optional<size_t> FirstUnconverted(std::string_view line);

 private:
  void Direct(std::string_view line, std::string& out) const;
  const LineMachine* Machine(bool keepTags);
  // Whether many lines can go as one run (see AppendLines).
  bool WholeRuns(bool keepTags);
  // The index walk: replacements, then letters, appended to `out`.
  void Walk(std::string_view line, bool keepTags, std::string& out);
  void Letters(std::string_view text, bool keepTags, std::string& out);

  Path path_;
  MTX source_;  // the replacement table and the lengths
  MatrixIndex index_;
  std::vector<std::string> targetCells_;    // by cell number, row * 13 + column
  std::array<std::string, 256> passBytes_;  // PassThrough::bytes
  std::string unspelled_;
  std::optional<LineMachine> machines_[2];  // by keepTags
  bool tried_[2] = {false, false};
  MachinePolicy policy_;
  size_t walked_ = 0;         // bytes of input converted by the walk
  std::string work_;          // the walk's line after the replacements
  std::string lineOut_;       // a walked line on its way to UTF-16
  std::vector<char> buffer_;  // a machine's output
};

// One line with two matrices; builds the lookups on every call, so a caller converting
// many lines keeps a LineConverter instead.
std::string ConvertLine(const MTX& source, const MTX& target, std::string_view line, bool keepTags,
                        bool commaFix);

// The one-byte form of UTF-16 text: after the byte-order mark (FF FE or FE FF), the low
// byte of every 16-bit unit. Nothing when the text does not begin with a byte-order mark.
// An odd last byte is not a unit and is dropped.
std::optional<std::string> Utf16ToLowBytes(std::string_view utf16);

// The message for a Unicode source without a byte-order mark.
std::string NotUnicodeMessage(const std::filesystem::path& path);

// A file in the system's temporary folder, removed when the object goes.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
  TemporaryFile(TemporaryFile&& other) noexcept : path_(std::move(other.path_)) {
    other.path_.clear();
  }
  TemporaryFile& operator=(TemporaryFile&& other) noexcept;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes the one-byte form of a UTF-16 file to a new temporary file, which serves as the
// conversion's input. Fails, writing nothing, when the file cannot be read (the system's
// reason) or has no byte-order mark (NotUnicodeMessage).
Result<TemporaryFile> UnicodeToLowBytes(const std::filesystem::path& file);

// The UTF-16 little-endian form of one-byte Unicode Tamil text: each byte b becomes b, then
// 0B for b of 80 and above and 00 otherwise. No byte-order mark, no carriage return added.
std::string LowBytesToUnicode(std::string_view bytes);

// Appends an output line to a UTF-16 little-endian file's bytes (the caller writes FF FE
// first): as LowBytesToUnicode, but every line feed is preceded by 0D 00. A carriage return
// already standing before a line feed is not doubled.
void AppendLowBytesAsUnicode(std::string_view line, std::string& out);
// The same, written to an open file; false when the write fails.
bool WriteLowBytesAsUnicode(std::string_view line, std::FILE* file);

}  // namespace tavel
