/*
 * Converts lines of one-byte text from a source matrix to a target matrix along one of three paths
 * that ChoosePath picks once, at construction: a fixed byte table for Tavel to TSCII 1.7, a single
 * byte swap for TSCII 1.6 to 1.7, or the general matrix path. The matrix path first applies the
 * source's replacement rows, then looks up source cells with a PrefixIndex and writes the target
 * cell at the same matrix position, falling back to per-byte pass-through text. After walked_
 * reaches the policy's compileAfter, the same rules are compiled into a LineMachine for each
 * keepTags value and used in place of the walk. The Unicode helpers widen each output byte to a
 * little-endian UTF-16 unit whose high byte comes from OneByteTamilHighByte. The reverse helper
 * keeps only the low byte of a UTF-16 file that has a byte-order mark.
 */
#include "matrix/convert.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tavel/files.h"
#include "tavel/one_byte_tamil.h"

namespace tavel {

namespace {

// The fixed conversion from Tavel to TSCII 1.7. A position in a find table selects the
// same position in its output table; the tables are tried in this order.
constexpr unsigned char kF1[] = {0x8D, 0x9C, 0xA5, 0xB0, 0xBA, 0xE9, 0xC6, 0xCC,
                                 0xD2, 0xD7, 0xDD, 0xE3, 0x9A, 0xA3, 0xAB, 0xB5,
                                 0xC0, 0xEE, 0xF3, 0xF9, 0xF5, 0xFB, 0xF7, 0xFD};
// The kF3 and kF4 rules also take their first output byte from the first 18 entries of this table.
constexpr unsigned char kO1[] = {0xB8, 0xBA, 0xBC, 0xBE, 0xC0, 0xC8, 0xC2, 0xC3,
                                 0xC4, 0xC5, 0xC6, 0xC7, 0xB9, 0xBB, 0xBD, 0xBF,
                                 0xC1, 0xC9, 0x83, 0x86, 0x84, 0x87, 0x85, 0x82};
constexpr unsigned char kF2[] = {
    0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8B, 0x8C, 0x90, 0x98, 0x9F,
    0xA1, 0xA8, 0xA9, 0xBD, 0xBE, 0xEC, 0xC9, 0xCA, 0xCF, 0xD0, 0xDA, 0xDB, 0xE0, 0xE1,
    0xE6, 0xE7, 0x9A, 0x9A, 0xC3, 0xC4, 0x99, 0xA2, 0xAA, 0xB4, 0xBF, 0xED, 0xCB, 0xD1,
    0xD6, 0xDC, 0xE2, 0xE8, 0x9B, 0xA4, 0xAF, 0xB9, 0xC5, 0xF2, 0xF4, 0xFA, 0xF6, 0xFC,
    0xF8, 0xFD, 0x97, 0xFE, 0x80, 0x92, 0x93, 0x91, 0xE3, 0x94, 0x95, 0xA6, 0xA7};
constexpr unsigned char kO2[] = {
    0xAB, 0xAC, 0xFE, 0xAE, 0xAF, 0xB0, 0xB1, 0xB2, 0xB3, 0xB5, 0xB7, 0xCC, 0xDC, 0xCD,
    0xDD, 0xCE, 0xDE, 0xD2, 0xE2, 0xDA, 0xD4, 0xE4, 0xD5, 0xE5, 0xD7, 0xE7, 0xD8, 0xE8,
    0xD9, 0xE9, 0x99, 0x9B, 0xD3, 0xE3, 0xEC, 0xEE, 0xF0, 0xF2, 0xF4, 0xFC, 0xF6, 0xF7,
    0xF8, 0xF9, 0xFA, 0xFB, 0xED, 0xEF, 0xF1, 0xF3, 0xF5, 0xFD, 0x88, 0x8B, 0x89, 0x8C,
    0x8A, 0x82, 0xA6, 0xA7, 0xA8, 0xA2, 0xA3, 0xA1, 0xAA, 0xA4, 0xA5, 0xCA, 0xCB};
// A byte here becomes kO1 at the same position followed by A2; in kF4 it is followed by A3
// instead.
constexpr unsigned char kF3[] = {0x8E, 0x9D, 0xA6, 0xB1, 0xBB, 0xEA, 0xC7, 0xCD, 0xD3,
                                 0xD8, 0xDE, 0xE4, 0x9A, 0xA3, 0xAC, 0xB6, 0xC1, 0xEF};
constexpr unsigned char kF4[] = {0x8F, 0x9E, 0xA7, 0xB2, 0xBC, 0xEB, 0xC8, 0xCE, 0xD4,
                                 0xD9, 0xDF, 0xE5, 0x9A, 0xA3, 0xAD, 0xFF, 0xC2, 0xF0};
// Each byte here has two outputs: kO5b on its own, and kO5a when the lengthening byte 96 follows
// it.
constexpr unsigned char kF5[] = {0xB3, 0xEC, 0xD5, 0xA3, 0xAE, 0xB8, 0xF1};
constexpr unsigned char kO5a[] = {0xE0, 0xEA, 0xE6, 0x9C, 0xDF, 0xE1, 0xEB};
constexpr unsigned char kO5b[] = {0xD0, 0xDA, 0xD6, 0x9A, 0xCF, 0xD1, 0xDB};

// The loops in MakeDirectRules index each output table by a find table's positions, so these
// lengths must stay paired.
static_assert(sizeof kF1 == 24 && sizeof kO1 == 24 && sizeof kF2 == 69 && sizeof kO2 == 69 &&
              sizeof kF3 == 18 && sizeof kF4 == 18 && sizeof kF5 == 7);

// What the direct path does with one byte: the first rule that applies decides, so a byte
// that stands in several find tables takes its earliest one. The one exception: a u-form
// followed by the lengthening byte 96 always becomes its uu-form, also for the u-form of
// RRa (EC), whose F5 entry stands behind its F2 entry; otherwise that letter came out as
// the u-form followed by a stray 96.
struct DirectRule {
  // A value-initialised rule is kCopy, so any byte that appears in no find table is copied, or
  // replaced by its pass-through text.
  enum Kind : unsigned char { kCopy, kOne, kTwo, kAu } kind = kCopy;
  unsigned char out = 0;     // the byte written (kAu: without the au mark)
  unsigned char second = 0;  // kTwo: the byte after; kAu: the output with the au mark
  unsigned char uu = 0;      // when not 0: the output for this byte followed by 96
};

// Built at compile time. For example, 9A stands in kF1 at position 12 and also in kF2, kF3 and
// kF4, but only its kF1 rule is kept, so it always becomes B9.
constexpr std::array<DirectRule, 256> MakeDirectRules() {
  std::array<DirectRule, 256> rules{};
  std::array<bool, 256> taken{};
  auto set = [&](unsigned char b, DirectRule r) {
    if (!taken[b]) rules[b] = r, taken[b] = true;
  };
  for (size_t i = 0; i < sizeof kF1; ++i) set(kF1[i], {DirectRule::kOne, kO1[i], 0, 0});
  set(0x8A, {DirectRule::kAu, 0xB4, 0xB6, 0});
  for (size_t i = 0; i < sizeof kF2; ++i) set(kF2[i], {DirectRule::kOne, kO2[i], 0, 0});
  for (size_t i = 0; i < sizeof kF3; ++i) set(kF3[i], {DirectRule::kTwo, kO1[i], 0xA2, 0});
  for (size_t i = 0; i < sizeof kF4; ++i) set(kF4[i], {DirectRule::kTwo, kO1[i], 0xA3, 0});
  for (size_t i = 0; i < sizeof kF5; ++i) set(kF5[i], {DirectRule::kOne, kO5b[i], 0, 0});
  // Set without the taken check, so every kF5 byte gets its uu output even when an earlier table
  // owns its plain rule. For example, EC takes DA from kF2, but EC followed by 96 becomes EA.
  for (size_t i = 0; i < sizeof kF5; ++i) rules[kF5[i]].uu = kO5a[i];
  return rules;
}

constexpr std::array<DirectRule, 256> kDirectRules = MakeDirectRules();

// The encoding names are compared exactly; any other pair of names, or a different spelling, falls
// back to the matrix path.
LineConverter::Path ChoosePath(const MTX& source, const MTX& target) {
  if (target.encodingName == "TSCII 1.7 Tamil") {
    if (source.encodingName == "Tavel Tamil") return LineConverter::Path::kTavelToTscii17;
    if (source.encodingName == "TSCII 1.6 Tamil") return LineConverter::Path::kTscii16ToTscii17;
  }
  return LineConverter::Path::kMatrix;
}

}  // namespace

// targetCells_ is laid out row by row, so entry row * kMatrixColumns + column lines up with the
// cell ids that index_ returns.
LineConverter::LineConverter(const MTX& source, const MTX& target, const PassThrough& passThrough)
    : path_(ChoosePath(source, target)),
      source_(source),
      index_(source),
      passBytes_(passThrough.bytes),
      unspelled_(passThrough.unspelled) {
  targetCells_.reserve(MTX::kMatrixRows * MTX::kMatrixColumns);
  for (int row = 0; row < MTX::kMatrixRows; ++row) {
    for (int column = 0; column < MTX::kMatrixColumns; ++column) {
      const std::string& cell = target.CellText(row, column);
      const bool unspelled = cell.empty() || cell == target.undefinedTag;
      // A target cell that is empty or undefined, while its source cell is not, becomes the
      // unspelled marker. FirstUnconverted can then find such letters by plain string equality.
      if (!unspelled_.empty() && unspelled && !source.CellText(row, column).empty()) {
        targetCells_.push_back(unspelled_);
      } else {
        targetCells_.push_back(cell);
      }
    }
  }
}

// Drops both compiled machines and clears their tried flags, so the next Machine call compiles
// again under the new limits.
void LineConverter::SetMachinePolicy(const MachinePolicy& policy) {
  policy_ = policy;
  for (int k = 0; k < 2; ++k) {
    machines_[k].reset();
    tried_[k] = false;
  }
}

// Compiles at most once for each keepTags value, and only after walked_ reaches compileAfter. If
// Compile returns nothing, tried_ stays set and every later call returns null, so conversion keeps
// walking.
const LineMachine* LineConverter::Machine(bool keepTags) {
  const int k = keepTags ? 1 : 0;
  if (!tried_[k] && walked_ >= policy_.compileAfter) {
    tried_[k] = true;
    std::vector<RewritePass> passes;
    // The passes mirror Walk: replacements only when the source has any, then letters.
    if (source_.maxReplaceLength > 0 && index_.HasReplacements()) {
      RewritePass& replace = passes.emplace_back();
      replace.window = static_cast<size_t>(source_.maxReplaceLength);
      replace.keepTags = keepTags;
      // Only the rows that SearchedReplaceRows counts become rules, in row order.
      const int rows = source_.SearchedReplaceRows();
      for (int row = 0; row < rows; ++row) {
        const auto& r = source_.replacement[static_cast<size_t>(row)];
        replace.rules.push_back({r[0], r[1]});
      }
    }
    RewritePass& letters = passes.emplace_back();
    letters.window = static_cast<size_t>(std::max(0, source_.maxCellLength));
    letters.keepTags = keepTags;
    // Rule n maps the source cell at flattened position n to targetCells_[n], the same pairing
    // that Letters uses.
    for (size_t n = 0; n < targetCells_.size(); ++n) {
      letters.rules.push_back({source_.CellText(static_cast<int>(n) / MTX::kMatrixColumns,
                                                static_cast<int>(n) % MTX::kMatrixColumns),
                               targetCells_[n]});
    }
    // After the cells, so that a one-byte cell still wins over its byte's pass-through.
    for (size_t b = 0; b < passBytes_.size(); ++b) {
      if (!passBytes_[b].empty()) letters.rules.push_back({std::string(1, static_cast<char>(b)), passBytes_[b]});
    }
    machines_[k] = LineMachine::Compile(passes, policy_.maxStates, policy_.maxEntries);
  }
  // Null both before the compile threshold is reached and after a failed compile.
  return machines_[k] ? &*machines_[k] : nullptr;
}

// Returns the position in the original line of the first byte whose output would be the unspelled
// marker. It returns nothing when no marker is set. The TSCII 1.6 path can never produce the
// marker.
std::optional<size_t> LineConverter::FirstUnconverted(std::string_view line) {
  if (unspelled_.empty()) return std::nullopt;
  switch (path_) {
    case Path::kTavelToTscii17:
      for (size_t i = 0; i < line.size(); ++i) {
        const auto b = static_cast<unsigned char>(line[i]);
        const DirectRule& r = kDirectRules[b];
        const bool uu = r.uu != 0 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) == 0x96;
        // On the direct path, only a byte that has no table rule and whose pass-through text
        // equals the marker can produce it.
        if (!uu && r.kind == DirectRule::kCopy && passBytes_[b] == unspelled_) return i;
        // Skips the second byte of the same two-byte pairs that Direct consumes, so a 96 or E3 is
        // never judged on its own.
        if (uu || (r.kind == DirectRule::kAu && i + 1 < line.size() &&
                   static_cast<unsigned char>(line[i + 1]) == 0xE3)) {
          ++i;
        }
      }
      return std::nullopt;
    case Path::kTscii16ToTscii17:
      return std::nullopt;
    case Path::kMatrix:
      break;
  }
  // The walk again, with each byte after the replacements knowing where in the line it
  // came from (a replacement's text, from where its match started).
  std::string text;
  std::vector<size_t> origin;
  const size_t replaceWindow = static_cast<size_t>(std::max(0, source_.maxReplaceLength));
  for (size_t i = 0; i < line.size();) {
    const PrefixIndex::Match m =
        index_.HasReplacements() ? index_.FindReplacement(line.substr(i), replaceWindow) : PrefixIndex::Match{};
    if (m.length > 0) {
      const std::string& with = source_.replacement[static_cast<size_t>(m.id)][1];
      text += with;
      // Every byte of a replacement's text points back to where its match started. For example, a
      // two-byte match at 5 replaced by three bytes adds 5, 5, 5.
      origin.insert(origin.end(), with.size(), i);
      i += static_cast<size_t>(m.length);
    } else {
      text += line[i];
      origin.push_back(i);
      ++i;
    }
  }
  const size_t window = source_.maxCellLength > 0 ? static_cast<size_t>(source_.maxCellLength) : 0;
  for (size_t i = 0; i < text.size();) {
    const PrefixIndex::Match m = index_.FindCell(std::string_view(text).substr(i), window);
    if (m.length > 0) {
      if (targetCells_[static_cast<size_t>(m.id)] == unspelled_) return origin[i];
      i += static_cast<size_t>(m.length);
    } else {
      // The window > 0 condition mirrors Letters, which copies the raw byte when the window is 0.
      if (window > 0 && passBytes_[static_cast<unsigned char>(text[i])] == unspelled_) return origin[i];
      ++i;
    }
  }
  return std::nullopt;
}

// True only on the matrix path, and this call itself may trigger the compile.
bool LineConverter::Compiled(bool keepTags) {
  return path_ == Path::kMatrix && Machine(keepTags) != nullptr;
}

// Reserves for two bytes per input byte, the most a table rule writes; pass-through text may write
// more. This path ignores keepTags and commaFix.
void LineConverter::Direct(std::string_view line, std::string& out) const {
  out.reserve(out.size() + line.size() * 2);
  for (size_t i = 0; i < line.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(line[i]);
    const DirectRule& r = kDirectRules[b];
    // 0 stands for end of line and never equals 96 or E3, so a last byte always takes its plain
    // rule.
    const unsigned char next = i + 1 < line.size() ? static_cast<unsigned char>(line[i + 1]) : 0;
    // Checked before the kind, so a u-form followed by 96 overrides whichever table owns the byte.
    if (r.uu != 0 && next == 0x96) {
      out += static_cast<char>(r.uu);
      ++i;
      continue;
    }
    switch (r.kind) {
      case DirectRule::kCopy:
        if (passBytes_[b].empty()) {
          out += static_cast<char>(b);
        } else {
          out += passBytes_[b];
        }
        break;
      case DirectRule::kOne:
        out += static_cast<char>(r.out);
        break;
      case DirectRule::kTwo:
        out += static_cast<char>(r.out);
        out += static_cast<char>(r.second);
        break;
      case DirectRule::kAu:  // 8A: the o vowel, or with the au length mark the au vowel
        if (next == 0xE3) {
          out += static_cast<char>(r.second);
          ++i;
        } else {
          out += static_cast<char>(r.out);
        }
        break;
    }
  }
}

void LineConverter::Letters(std::string_view text, bool keepTags, std::string& out) {
  const size_t window = source_.maxCellLength > 0 ? static_cast<size_t>(source_.maxCellLength) : 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    // A tag is copied unchanged up to its closing '>'; an unclosed tag copies the rest of the
    // text.
    if (keepTags && c == '<') {
      const size_t close = text.find('>', i + 1);
      const size_t end = close == std::string_view::npos ? text.size() : close + 1;
      out.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    const PrefixIndex::Match m = index_.FindCell(text.substr(i), window);
    if (m.length > 0) {
      out += targetCells_[static_cast<size_t>(m.id)];
      i += static_cast<size_t>(m.length);
    } else {
      // A compiled machine sees no one-byte key through a window of 0 either.
      const std::string& pass = passBytes_[static_cast<unsigned char>(c)];
      // A window of 0 means no cell can match, and pass-through is then turned off so that the
      // output matches the compiled machine's.
      if (pass.empty() || window == 0) {
        out += c;
      } else {
        out += pass;
      }
      ++i;
    }
  }
}

void LineConverter::Walk(std::string_view line, bool keepTags, std::string& out) {
  // Counts walked bytes toward the compile threshold; only this walk adds to it.
  walked_ += line.size();
  std::string_view text = line;
  if (source_.maxReplaceLength > 0 && index_.HasReplacements()) {
    // work_ is reused from line to line; text points into it until Letters has finished.
    ApplyReplacementsTo(source_, index_, line, keepTags, work_);
    text = work_;
  }
  Letters(text, keepTags, out);
}

void LineConverter::ConvertLine(std::string_view line, bool keepTags, bool commaFix,
                                std::string& out) {
  // Clears out first, unlike AppendLine, which only adds to it.
  out.clear();
  AppendLine(line, keepTags, commaFix, out);
}

void LineConverter::AppendLine(std::string_view line, bool keepTags, bool commaFix,
                               std::string& out) {
  switch (path_) {
    case Path::kTavelToTscii17:
      Direct(line, out);
      return;
    // Copies the line and changes AD to FE, touching only the bytes just appended.
    case Path::kTscii16ToTscii17: {
      const size_t from = out.size();
      out.append(line);
      for (size_t i = from; i < out.size(); ++i) {
        if (static_cast<unsigned char>(out[i]) == 0xAD) out[i] = static_cast<char>(0xFE);
      }
      return;
    }
    case Path::kMatrix:
      break;
  }
  if (const LineMachine* machine = Machine(keepTags)) {
    // Bound gives the most bytes Run can write for this length, so buffer_ only grows and is
    // reused.
    const size_t bound = machine->Bound(line.size(), LineMachine::Form::kBytes);
    if (buffer_.size() < bound) buffer_.resize(bound);
    const char* end = machine->Run(line, commaFix, LineMachine::Form::kBytes, buffer_.data());
    out.append(buffer_.data(), static_cast<size_t>(end - buffer_.data()));
    return;
  }
  const size_t from = out.size();
  Walk(line, keepTags, out);
  // On the walk path, commaFix turns every '>' in the new output into ','; the machine does the
  // same inside Run.
  if (commaFix) {
    for (size_t i = from; i < out.size(); ++i) {
      if (out[i] == '>') out[i] = ',';
    }
  }
}

void LineConverter::AppendLineAsUnicode(std::string_view line, bool keepTags, bool commaFix,
                                        std::string& out) {
  const LineMachine* machine = path_ == Path::kMatrix ? Machine(keepTags) : nullptr;
  if (machine == nullptr) {
    // Without a machine, the line is converted to low bytes in lineOut_ and widened afterwards.
    ConvertLine(line, keepTags, commaFix, lineOut_);
    AppendLowBytesAsUnicode(lineOut_, out);
    return;
  }
  const size_t bound = machine->Bound(line.size(), LineMachine::Form::kUtf16);
  if (buffer_.size() < bound) buffer_.resize(bound);
  char* const start = buffer_.data();
  const char* end = machine->Run(line, commaFix, LineMachine::Form::kUtf16, start);
  // Every line feed goes out as CR LF; a carriage return already before it stays single.
  // (In this form a 0A byte is always the low byte of a line feed.)
  const size_t size = static_cast<size_t>(end - start);
  size_t from = 0;
  // The buffer is already UTF-16LE. For example, "\r\0\n\0" finds '\n' at offset 2, sees a
  // preceding CR unit, and adds no second CR.
  while (const void* lf = std::memchr(start + from, '\n', size - from)) {
    const size_t at = static_cast<size_t>(static_cast<const char*>(lf) - start);
    out.append(start + from, at - from);
    if (at < 2 || start[at - 2] != '\r' || start[at - 1] != '\0') out.append("\r\0", 2);
    // Appends the line-feed unit itself; scanning resumes after its high byte.
    out.append(start + at, 2);
    from = at + 2;
  }
  out.append(start + from, size - from);
}

namespace {

// Calls `each` with every line of `text`, line feed included.
template <typename F>
void EachLine(std::string_view text, F&& each) {
  // A last line without a line feed is passed as it is; empty text makes no calls.
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    const size_t n = lf == std::string_view::npos ? text.size() : lf + 1;
    each(text.substr(0, n));
    text.remove_prefix(n);
  }
}

}  // namespace

// Tells whether a block of many lines can go through a single AppendLine call. On the matrix path
// this holds only once a machine exists and reports that a line feed ends its lines; before that,
// the block is split into lines.
bool LineConverter::WholeRuns(bool keepTags) {
  switch (path_) {
    case Path::kTavelToTscii17:  // byte by byte; a line feed is copied and looked past by none
    case Path::kTscii16ToTscii17:
      return true;
    case Path::kMatrix:
      break;
  }
  const LineMachine* machine = Machine(keepTags);
  return machine != nullptr && machine->LineFeedEndsLines();
}

void LineConverter::AppendLines(std::string_view lines, bool keepTags, bool commaFix,
                                std::string& out) {
  if (WholeRuns(keepTags)) return AppendLine(lines, keepTags, commaFix, out);
  EachLine(lines, [&](std::string_view line) { AppendLine(line, keepTags, commaFix, out); });
}

void LineConverter::AppendLinesAsUnicode(std::string_view lines, bool keepTags, bool commaFix,
                                         std::string& out) {
  if (WholeRuns(keepTags)) return AppendLineAsUnicode(lines, keepTags, commaFix, out);
  EachLine(lines,
           [&](std::string_view line) { AppendLineAsUnicode(line, keepTags, commaFix, out); });
}

// Returns a fresh string; the overload that takes out can reuse the caller's buffer.
std::string LineConverter::ConvertLine(std::string_view line, bool keepTags, bool commaFix) {
  std::string out;
  ConvertLine(line, keepTags, commaFix, out);
  return out;
}

// Builds a new converter on each call, so no walked bytes or compiled machine carry over from one
// call to the next.
std::string ConvertLine(const MTX& source, const MTX& target, std::string_view line, bool keepTags,
                        bool commaFix) {
  LineConverter converter(source, target);
  return converter.ConvertLine(line, keepTags, commaFix);
}

// Requires a byte-order mark: FF FE means the low byte comes first, FE FF means it comes second.
// The high bytes are dropped, and an odd trailing byte is ignored. For example, FF FE 41 00 0B 0B
// gives 41 0B.
std::optional<std::string> Utf16ToLowBytes(std::string_view utf16) {
  if (utf16.size() < 2) return std::nullopt;
  const unsigned char b0 = static_cast<unsigned char>(utf16[0]);
  const unsigned char b1 = static_cast<unsigned char>(utf16[1]);
  size_t low;  // which byte of a unit is its low byte
  if (b0 == 0xFF && b1 == 0xFE) {
    low = 0;
  } else if (b0 == 0xFE && b1 == 0xFF) {
    low = 1;
  } else {
    return std::nullopt;
  }
  std::string out((utf16.size() - 2) / 2, '\0');
  const char* const units = utf16.data() + 2;
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen units at a time: keep (or shift down) the low byte of each and pack.
  const __m128i lowMask = _mm_set1_epi16(0x00FF);
  // Each pass loads 32 bytes, which is 16 units. After the mask or shift every lane is at most FF,
  // so the saturating pack keeps each value exactly.
  for (; i + 16 <= out.size(); i += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * i + 16));
    if (low == 0) {
      a = _mm_and_si128(a, lowMask);
      b = _mm_and_si128(b, lowMask);
    } else {
      a = _mm_srli_epi16(a, 8);
      b = _mm_srli_epi16(b, 8);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data() + i), _mm_packus_epi16(a, b));
  }
#endif
  // Converts the remaining units, or all of them when SSE2 is not available.
  for (; i < out.size(); ++i) out[i] = units[2 * i + low];
  return out;
}

std::string NotUnicodeMessage(const std::filesystem::path& path) {
  return path.string() + " : File is not a Unicode Text File";
}

// Removes this object's own file before taking over the other's path, so at most one owner ever
// deletes a given file.
TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
  if (this != &other) {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove(path_, ignored);
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

TemporaryFile::~TemporaryFile() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove(path_, ignored);
}

// The returned TemporaryFile deletes the file when it is destroyed. A name that already exists is
// retried with a new random number, up to 100 times.
Result<TemporaryFile> UnicodeToLowBytes(const std::filesystem::path& file) {
  Result<std::string> content = ReadWholeFile(file);
  if (!content) return content.error();
  std::optional<std::string> low = Utf16ToLowBytes(*content);
  if (!low) return Error{NotUnicodeMessage(file)};

  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) return Error{"No temporary folder: " + ec.message()};
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path path =
        folder / ("tavel-low-" + std::to_string(random() % 1000000000000ULL) + ".txt");
    // "x": fail rather than open a file someone else put there.
    std::FILE* out = std::fopen(path.c_str(), "wbx");
    if (out == nullptr) {
      if (errno == EEXIST) continue;
      return Error{path.string() + ": " + SystemErrorText(errno)};
    }
    // Takes ownership before writing, so a failed write or close also removes the file.
    TemporaryFile temp(path);
    const bool written = std::fwrite(low->data(), 1, low->size(), out) == low->size();
    if (std::fclose(out) != 0 || !written) {
      return Error{path.string() + ": " + SystemErrorText(errno)};
    }
    return temp;
  }
  return Error{"No free temporary file name in " + folder.string()};
}

// Widens byte for byte without a byte-order mark and without adding CR; AppendLowBytesAsUnicode is
// the variant that adds CR.
std::string LowBytesToUnicode(std::string_view bytes) {
  std::string out(bytes.size() * 2, '\0');
  char* o = out.data();
  for (const char c : bytes) {
    *o++ = c;
    *o++ = OneByteTamilHighByte(static_cast<unsigned char>(c));
  }
  return out;
}

void AppendLowBytesAsUnicode(std::string_view line, std::string& out) {
  const size_t old_size = out.size();
  // Reserves the worst case, in which every byte is a line feed; the string is cut back to its
  // real size at the end.
  out.resize(old_size + line.size() * 4);  // a line feed takes four bytes, others two
  char* o = out.data() + old_size;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Drops the CR of a CR LF pair because the LF adds its own, so CR LF stays single while a lone
    // CR is kept.
    if (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n') continue;
    if (c == '\n') {
      *o++ = '\r';
      *o++ = '\0';
    }
    *o++ = c;
    *o++ = OneByteTamilHighByte(static_cast<unsigned char>(c));
  }
  out.resize(static_cast<size_t>(o - out.data()));
}

// Builds the whole line in a temporary buffer and fails if fwrite writes fewer bytes than that
// buffer holds.
bool WriteLowBytesAsUnicode(std::string_view line, std::FILE* file) {
  std::string units;
  AppendLowBytesAsUnicode(line, units);
  return std::fwrite(units.data(), 1, units.size(), file) == units.size();
}

}  // namespace tavel
