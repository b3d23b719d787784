// A line conversion compiled into a table-driven machine. The replacement pass and the
// letter pass each rewrite a line by longest match; chained, they form one automaton that
// reads a byte, writes whatever that byte settles and moves to its next state, so a line
// costs one table step per byte whatever letters it holds, with no searching and no
// branching on the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavel {

// One longest-match rewriting pass over a line. At each point the longest key that equals
// the text there (keys longer than `window` never match; among equal keys the first listed
// wins) is replaced by its text; where no key matches, the byte passes unchanged. With
// `keepTags`, a '<' where a match would be looked for passes unchanged with everything up
// to and including the next '>' (to the end of the line when none follows).
struct RewritePass {
  struct Rule {
    std::string key;
    std::string text;
  };
  std::vector<Rule> rules;
  size_t window = 0;
  bool keepTags = false;
};

class LineMachine {
 public:
  // What the machine writes: the bytes the passes give, or (for one-byte Unicode Tamil)
  // their UTF-16 little-endian form, each byte b as b followed by 0B when b >= 80, else 00.
  enum class Form { kBytes = 0, kUtf16 = 1 };

  // The passes chained, the first applied first. Nothing when the machine would need more
  // than `maxStates` states or `maxEntries` table entries (matrices with many long, shared
  // prefixes); the caller then runs the passes another way.
  static std::optional<LineMachine> Compile(std::span<const RewritePass> passes,
                                            size_t maxStates, size_t maxEntries);

  // Room that Run may use for a line of `size` bytes.
  size_t Bound(size_t size, Form form) const {
    return ((size * maxStep_ + maxFlush_) << static_cast<int>(form)) + kSlack;
  }
  // Converts one whole line into `out`, which has Bound() bytes of room; with commaFix,
  // every '>' written becomes ','. Returns the end of what was written.
  char* Run(std::string_view line, bool commaFix, Form form, char* out) const {
    return form == Form::kBytes ? RunAs<Form::kBytes>(line, commaFix, out)
                                : RunAs<Form::kUtf16>(line, commaFix, out);
  }

  size_t states() const { return states_; }
  size_t classes() const { return classes_; }

 private:
  // Bytes past an output that a step may overwrite (it copies fixed blocks).
  static constexpr size_t kBlock = 16;
  static constexpr size_t kSlack = 2 * kBlock;

  // What one byte read in one state writes: pool text, then, when `copy`, the byte itself.
  struct Step {
    uint32_t offset = 0;
    uint16_t length = 0;
    uint16_t copy = 0;
  };

  template <Form F>
  char* RunAs(std::string_view line, bool commaFix, char* out) const;

  size_t states_ = 0;
  size_t classes_ = 0;
  std::vector<uint8_t> classOf_;  // 256: the column of each byte
  // Per state and column (state * classes + column): the next state, times classes.
  std::vector<uint32_t> next_;
  std::vector<Step> steps_;
  std::vector<Step> flush_;  // per state: what the end of the line writes
  // The texts steps point into, as bytes and as UTF-16, each plain and with '>' as ','.
  std::string pool_[2][2];
  size_t maxStep_ = 0;
  size_t maxFlush_ = 0;
};

}  // namespace tavel
