// Converts a line between two matrices built from the input (the first bytes choose the
// options and fill cells and replacement rows, the rest is the line) through a compiled
// machine and by walking the indexes, and checks that both agree in both output forms, and
// that many lines at once give what each line on its own gives.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "matrix/convert.h"

namespace {

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::string Text(size_t max) {
    const size_t n = Byte() % (max + 1);
    std::string s;
    while (s.size() < n && pos_ < size_) s += static_cast<char>(data_[pos_++]);
    return s;
  }
  std::string_view Rest() const {
    return {reinterpret_cast<const char*>(data_) + pos_, size_ - pos_};
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

void Fill(Bytes& in, tavel::MTX& m) {
  m.maxCellLength = in.Byte() % 8;
  m.maxReplaceLength = in.Byte() % 6;
  for (int n = in.Byte() % 24; n > 0; --n) {
    const int cell = in.Byte() % (tavel::MTX::kMatrixRows * tavel::MTX::kMatrixColumns);
    m.matrix[cell / tavel::MTX::kMatrixColumns][cell % tavel::MTX::kMatrixColumns] = in.Text(6);
  }
  for (int n = in.Byte() % 8; n > 0; --n) {
    auto& row = m.replacement[in.Byte() % tavel::MTX::kMaxReplaceRows];
    row[0] = in.Text(4);
    row[1] = in.Text(8);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  const uint8_t flags = in.Byte();
  tavel::MTX source, target;
  static const char* const kNames[] = {"Tavel Tamil", "TSCII 1.6 Tamil", "Unicode_Tamil", ""};
  source.encodingName = kNames[flags & 3];
  target.encodingName = (flags & 4) ? "TSCII 1.7 Tamil" : "Default Roman";
  Fill(in, source);
  Fill(in, target);
  // Half the time some bytes pass as an escape, as the text file converter has them.
  tavel::PassThrough pass;
  if (flags & 32) {
    pass.unspelled = std::string("\0\x01", 2);
    for (int b = 0x80; b < 0x100; b += 3) pass.bytes[b] = (b & 1) ? pass.unspelled : std::string{'\0', char(b)};
  }
  // The compiled machine and the index walk must agree, in both output forms.
  tavel::LineConverter compiled(source, target, pass), walked(source, target, pass);
  compiled.SetMachinePolicy({.compileAfter = 0});
  walked.SetMachinePolicy({.compileAfter = SIZE_MAX});
  const std::string_view line = in.Rest();
  const bool keepTags = (flags & 8) != 0, commaFix = (flags & 16) != 0;
  const std::string out = walked.ConvertLine(line, keepTags, commaFix);
  if (compiled.ConvertLine(line, keepTags, commaFix) != out) std::abort();
  // Where the walk says the first unconverted text stands, the output has it.
  if (!keepTags && walked.FirstUnconverted(line) && out.find(pass.unspelled) == std::string::npos) std::abort();
  std::string unicode, expected;
  compiled.AppendLineAsUnicode(line, keepTags, commaFix, unicode);
  tavel::AppendLowBytesAsUnicode(out, expected);
  if (unicode != expected) std::abort();
  // The input as the lines of a file: many at once as each on its own.
  std::string lines, oneByOne;
  compiled.AppendLines(line, keepTags, commaFix, lines);
  for (std::string_view rest = line; !rest.empty();) {
    const size_t n = std::min(rest.find('\n'), rest.size() - 1) + 1;
    walked.AppendLine(rest.substr(0, n), keepTags, commaFix, oneByOne);
    rest.remove_prefix(n);
  }
  if (lines != oneByOne) std::abort();
  // A letter's target is at most 49 bytes (6 here), a replacement at most 8 per byte.
  if (out.size() > line.size() * 8 * 8 + 8) std::abort();
  return 0;
}
