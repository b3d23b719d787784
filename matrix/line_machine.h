// A line conversion compiled into a table-driven machine. The replacement pass and the
// letter pass each rewrite a line by longest match; chained, they form one automaton that
// reads a byte, writes whatever that byte settles and moves to its next state, so a line
// costs one table step per byte whatever letters it holds, with no searching and no
// branching on the text.
#pragma once

#include <array>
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
  // than `maxStates` states or `maxEntries` table entries (never more than 65536;
  // matrices with many long, shared prefixes); the caller then runs the passes another way.
  static std::optional<LineMachine> Compile(std::span<const RewritePass> passes, size_t maxStates,
                                            size_t maxEntries);

  // Room that Run may use for a line of `size` bytes.
  size_t Bound(size_t size, Form form) const {
    return ((size * maxStep_ + maxFlush_) << static_cast<int>(form)) + 2 * kSlack;
  }
  // True when a line feed, in every state, settles everything under way, passes on as
  // itself and leads back to the start: many lines then run as one, with the same result.
  bool LineFeedEndsLines() const { return lineFeedEndsLines_; }

  // Converts one whole line into `out`, which has Bound() bytes of room; with commaFix,
  // every '>' written becomes ','. Returns the end of what was written.
  char* Run(std::string_view line, bool commaFix, Form form, char* out) const {
    if (form == Form::kBytes) {
      return shortSteps_[0].empty() ? RunAs<Form::kBytes, kBlock, false>(line, commaFix, out)
                                    : RunAs<Form::kBytes, kBlock, true>(line, commaFix, out);
    }
    return (maxStep_ << 1) <= 8 ? RunAs<Form::kUtf16, 8, false>(line, commaFix, out)
                                : RunAs<Form::kUtf16, kBlock, false>(line, commaFix, out);
  }

 private:
  // Bytes past an output that a step may overwrite (it copies fixed blocks).
  static constexpr size_t kBlock = 16;
  static constexpr size_t kSlack = 2 * kBlock;
  // Lines from this long are run as two halves side by side.
  static constexpr size_t kCutFrom = 24;

  // What one byte read in one state writes: `length` bytes of pool text from `offset`,
  // then, when `copy`, the byte itself.
  struct Step {
    uint32_t offset = 0;
    uint16_t length = 0;
    uint16_t copy = 0;
  };
  static constexpr size_t kMaxPool = size_t{1} << 24;
  static constexpr size_t kMaxText = UINT16_MAX;

  // The same for a byte form whose texts are all short: the text inside the step, so that
  // a step is one 16-byte move with no second lookup.
  struct alignas(16) ShortStep {
    char text[14];
    uint8_t length;
    uint8_t copy;
  };
  static_assert(sizeof(ShortStep) == kBlock);

  // `kMove`: the bytes a step moves at once (when every step writes at most that many,
  // nothing else is checked); `kShort`: the steps are ShortSteps.
  template <Form F, size_t kMove, bool kShort>
  char* RunAs(std::string_view line, bool commaFix, char* out) const;

  size_t classes_ = 0;
  std::vector<uint8_t> classOf_;  // 256: the column of each byte
  // Per state and column (entry state * classes + column): the next state, as its first
  // entry, and the step. Apart, so that the table each step waits for stays small.
  std::vector<uint16_t> next_;
  std::vector<Step> steps_;
  std::vector<ShortStep> shortSteps_[2];  // the byte form's steps, by commaFix, when short
  std::vector<Step> flush_;               // per state: what the end of the line writes
  // The texts steps point into, as bytes and as UTF-16, each plain and with '>' as ','.
  std::string pool_[2][2];
  std::array<bool, 256> restarts_{};  // bytes after which every state is the start
  bool lineFeedEndsLines_ = false;
  size_t maxStep_ = 0;
  size_t maxFlush_ = 0;
};

}  // namespace tavel
