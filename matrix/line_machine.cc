#include "matrix/line_machine.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "matrix/prefix_index.h"
#include "tavel/one_byte_tamil.h"

namespace tavel {

namespace {

// A pass ready to be simulated: its keys that can match, in a prefix index.
struct Pass {
  explicit Pass(const RewritePass& pass) : rewrite(pass) {
    for (size_t id = 0; id < rewrite.rules.size(); ++id) {
      if (rewrite.rules[id].key.size() <= rewrite.window)
        keys.Add(rewrite.rules[id].key, static_cast<int>(id));
    }
    keys.Finish();
  }
  const RewritePass& rewrite;
  PrefixIndex keys;
};

// Where a pass stands between two bytes: the bytes read but not yet settled (a leading
// part of some longer key), or inside a tag.
struct PassState {
  std::string pending;
  bool tag = false;
};

// Feeds `input` to a pass and appends to `out` whatever is settled: a match is settled
// once no longer key can still begin with the text from its start. With `end`, the line
// ends after the input and everything is settled.
void Advance(const Pass& pass, PassState& state, std::string_view input, bool end,
             std::string& out) {
  std::string& p = state.pending;
  p.append(input);
  const size_t window = pass.rewrite.window;
  size_t j = 0;
  while (j < p.size()) {
    const char c = p[j];
    if (state.tag) {
      out += c;
      ++j;
      state.tag = c != '>';
      continue;
    }
    if (pass.rewrite.keepTags && c == '<') {
      out += c;
      ++j;
      state.tag = true;
      continue;
    }
    const std::string_view rest = std::string_view(p).substr(j);
    if (!end && pass.keys.Continues(rest)) break;
    const PrefixIndex::Match m = pass.keys.Longest(rest, window);
    if (m.length > 0) {
      out += pass.rewrite.rules[static_cast<size_t>(m.id)].text;
      j += static_cast<size_t>(m.length);
    } else {
      out += c;
      ++j;
    }
  }
  p.erase(0, j);
}

// Runs `input` through every pass in turn; `io` holds the input and receives the output.
void Feed(const std::vector<Pass>& passes, std::vector<PassState>& states, bool end,
          std::string& io, std::string& scratch) {
  for (size_t k = 0; k < passes.size(); ++k) {
    scratch.clear();
    Advance(passes[k], states[k], io, end, scratch);
    io.swap(scratch);
  }
}

std::string StateKey(const std::vector<PassState>& states) {
  std::string key;
  for (const PassState& s : states) {
    key += s.tag ? 'T' : 'P';
    const uint32_t n = static_cast<uint32_t>(s.pending.size());
    key.append(reinterpret_cast<const char*>(&n), sizeof n);
    key += s.pending;
  }
  return key;
}

}  // namespace

std::optional<LineMachine> LineMachine::Compile(std::span<const RewritePass> rewrites,
                                                size_t maxStates, size_t maxEntries) {
  std::vector<Pass> passes;
  passes.reserve(rewrites.size());
  for (const RewritePass& rewrite : rewrites) passes.emplace_back(rewrite);

  // Every state reachable from the start of a line, with what each byte does there.
  std::vector<std::vector<PassState>> states;
  std::map<std::string, uint32_t> stateIds;
  auto intern = [&](std::vector<PassState>&& s) {
    auto [it, added] = stateIds.emplace(StateKey(s), static_cast<uint32_t>(states.size()));
    if (added) states.push_back(std::move(s));
    return it->second;
  };
  intern(std::vector<PassState>(passes.size()));

  std::unordered_map<std::string, uint32_t> textIds;
  std::vector<std::string> texts;
  auto text = [&](std::string&& t) {
    auto [it, added] = textIds.emplace(t, static_cast<uint32_t>(texts.size()));
    if (added) texts.push_back(std::move(t));
    return it->second;
  };
  struct Raw {
    uint32_t next;
    uint32_t text;
    bool copy;
  };
  // Bytes in no key that are neither '<' nor '>' act alike everywhere (each settles what is
  // pending and passes itself on), so one of them is followed for all.
  std::array<bool, 256> plain;
  plain.fill(true);
  plain['<'] = plain['>'] = false;
  for (const Pass& pass : passes) {
    for (const RewritePass::Rule& rule : pass.rewrite.rules) {
      if (rule.key.size() > pass.rewrite.window) continue;
      for (const char c : rule.key) plain[static_cast<unsigned char>(c)] = false;
    }
  }
  const int firstPlain =
      static_cast<int>(std::find(plain.begin(), plain.end(), true) - plain.begin());
  std::vector<Raw> raw;  // state * 256 + byte
  std::vector<uint32_t> flushText;
  std::string io, scratch;
  for (size_t s = 0; s < states.size(); ++s) {
    if (states.size() > maxStates) return std::nullopt;
    for (int b = 0; b < 256; ++b) {
      if (plain[static_cast<size_t>(b)] && b != firstPlain) {
        raw.push_back(raw[s * 256 + static_cast<size_t>(firstPlain)]);
        continue;
      }
      std::vector<PassState> after = states[s];
      io.assign(1, static_cast<char>(b));
      Feed(passes, after, false, io, scratch);
      // A step that ends by passing its own byte on is kept as "the text, then the byte",
      // so that bytes behaving alike share one column. '>' is always spelled out, so that
      // commaFix reaches it through the text.
      const bool copy = !io.empty() && io.back() == static_cast<char>(b) && b != '>';
      if (copy) io.pop_back();
      if (io.size() > kMaxText) return std::nullopt;
      const uint32_t t = text(std::move(io));
      raw.push_back(Raw{intern(std::move(after)), t, copy});
    }
    std::vector<PassState> after = states[s];
    io.clear();
    Feed(passes, after, true, io, scratch);
    if (io.size() > kMaxText) return std::nullopt;
    flushText.push_back(text(std::move(io)));
  }

  LineMachine m;
  const size_t stateCount = states.size();
  // Bytes that act alike in every state share a column.
  m.classOf_.resize(256);
  std::map<std::vector<uint64_t>, uint8_t> columns;
  std::vector<int> representative;
  for (int b = 0; b < 256; ++b) {
    std::vector<uint64_t> signature;
    signature.reserve(stateCount);
    for (size_t s = 0; s < stateCount; ++s) {
      const Raw& r = raw[s * 256 + static_cast<size_t>(b)];
      signature.push_back((uint64_t{r.next} << 33) | (uint64_t{r.text} << 1) | (r.copy ? 1 : 0));
    }
    auto [it, added] =
        columns.emplace(std::move(signature), static_cast<uint8_t>(representative.size()));
    if (added) representative.push_back(b);
    m.classOf_[static_cast<size_t>(b)] = it->second;
  }
  m.classes_ = representative.size();
  if (stateCount * m.classes_ > std::min<size_t>(maxEntries, size_t{UINT16_MAX} + 1))
    return std::nullopt;

  // The texts, packed, in the four forms.
  std::vector<uint32_t> offset(texts.size());
  std::string& bytes = m.pool_[0][0];
  for (size_t t = 0; t < texts.size(); ++t) {
    offset[t] = static_cast<uint32_t>(bytes.size());
    bytes += texts[t];
  }
  if (bytes.size() > kMaxPool) return std::nullopt;
  bytes.append(kBlock, '\0');
  for (const char c : bytes) {
    m.pool_[1][0] += c;
    m.pool_[1][0] += OneByteTamilHighByte(static_cast<unsigned char>(c));
  }
  for (int form = 0; form < 2; ++form) {
    m.pool_[form][1] = m.pool_[form][0];
    for (char& c : m.pool_[form][1]) c = c == '>' ? ',' : c;
  }

  m.next_.resize(stateCount * m.classes_);
  m.steps_.resize(stateCount * m.classes_);
  for (size_t s = 0; s < stateCount; ++s) {
    for (size_t column = 0; column < m.classes_; ++column) {
      const Raw& r = raw[s * 256 + static_cast<size_t>(representative[column])];
      const size_t entry = s * m.classes_ + column;
      m.next_[entry] = static_cast<uint16_t>(r.next * m.classes_);
      m.steps_[entry] = Step{offset[r.text], static_cast<uint16_t>(texts[r.text].size()),
                             static_cast<uint16_t>(r.copy ? 1 : 0)};
      m.maxStep_ = std::max<size_t>(m.maxStep_, texts[r.text].size() + (r.copy ? 1 : 0));
    }
    const uint32_t t = flushText[s];
    m.flush_.push_back(Step{offset[t], static_cast<uint16_t>(texts[t].size()), 0});
    m.maxFlush_ = std::max(m.maxFlush_, texts[t].size());
  }
  if (m.maxStep_ <= sizeof(ShortStep::text)) {
    for (int commaFix = 0; commaFix < 2; ++commaFix) {
      std::vector<ShortStep>& shortSteps = m.shortSteps_[commaFix];
      shortSteps.resize(m.steps_.size());
      for (size_t entry = 0; entry < m.steps_.size(); ++entry) {
        const Step& step = m.steps_[entry];
        ShortStep& inside = shortSteps[entry];
        std::memcpy(inside.text, m.pool_[0][commaFix].data() + step.offset, step.length);
        inside.length = static_cast<uint8_t>(step.length);
        inside.copy = static_cast<uint8_t>(step.copy);
      }
    }
  }
  // Bytes after which every state is back at the start.
  for (int b = 0; b < 256; ++b) {
    bool restarts = true;
    for (size_t s = 0; s < stateCount && restarts; ++s)
      restarts = raw[s * 256 + static_cast<size_t>(b)].next == 0;
    m.restarts_[static_cast<size_t>(b)] = restarts;
  }
  m.lineFeedEndsLines_ = true;
  for (size_t s = 0; s < stateCount; ++s) {
    const Raw& r = raw[s * 256 + '\n'];
    m.lineFeedEndsLines_ = m.lineFeedEndsLines_ && r.next == 0 && r.copy;
  }
  return m;
}

template <LineMachine::Form F, size_t kMove, bool kShort>
char* LineMachine::RunAs(std::string_view line, bool commaFix, char* o) const {
  constexpr int kShift = static_cast<int>(F);  // bytes written per byte of text, as a shift
  const char* const pool = pool_[kShift][commaFix ? 1 : 0].data();
  const uint8_t* const classOf = classOf_.data();
  const uint16_t* const next = next_.data();
  const Step* const steps = steps_.data();
  const ShortStep* const shortSteps = shortSteps_[commaFix ? 1 : 0].data();
  const bool longSteps = (maxStep_ << kShift) > kMove;
  // One byte read: the state moves on and the step's text is written.
  auto step = [&](uint32_t& state, char*& out, char c) {
    const unsigned char b = static_cast<unsigned char>(c);
    const uint32_t entry = state + classOf[b];
    state = next[entry];
    if constexpr (kShort) {
      // The whole step goes out; what follows the text is overwritten by the next step.
      const ShortStep& s = shortSteps[entry];
      std::memcpy(out, &s, sizeof s);
      out += s.length;
      *out = c;
      out += s.copy;
      return;
    }
    const Step s = steps[entry];
    const char* const from = pool + (static_cast<size_t>(s.offset) << kShift);
    const size_t n = static_cast<size_t>(s.length) << kShift;
    // Most steps write a few bytes: one fixed-size move, the bytes past the text being
    // overwritten by what follows.
    std::memcpy(out, from, kMove);
    if (longSteps && n > kMove) [[unlikely]]
      std::memcpy(out, from, n);
    out += n;
    if constexpr (F == Form::kBytes) {
      *out = c;
      out += s.copy;
    } else {
      out[0] = c;
      out[1] = OneByteTamilHighByte(b);
      out += s.copy * 2;
    }
  };
  auto flush = [&](uint32_t state, char* out) {
    const Step& last = flush_[state / classes_];
    const size_t n = static_cast<size_t>(last.length) << kShift;
    std::memcpy(out, pool + (static_cast<size_t>(last.offset) << kShift), n);
    return out + n;
  };

  const char* const text = line.data();
  const size_t size = line.size();
  // Each step waits for the state the step before chose. A line is cut in two after a
  // byte that always leads back to the start (a space, say), and both halves are run
  // side by side, so that two steps are under way at a time; the second half is written
  // further on and moved into place after.
  size_t cut = size;
  if (size >= kCutFrom) {
    for (size_t k = size / 2; k + 1 < size; ++k) {
      if (restarts_[static_cast<unsigned char>(text[k])]) {
        cut = k + 1;
        break;
      }
    }
  }
  uint32_t first = 0;
  if (cut == size) {
    for (size_t k = 0; k < size; ++k) step(first, o, text[k]);
    return flush(first, o);
  }
  char* const secondStart = o + ((cut * maxStep_) << kShift) + kSlack;
  char* o2 = secondStart;
  uint32_t second = 0;
  const size_t both = std::min(cut, size - cut);
  for (size_t k = 0; k < both; ++k) {
    step(first, o, text[k]);
    step(second, o2, text[cut + k]);
  }
  for (size_t k = both; k < cut; ++k) step(first, o, text[k]);
  for (size_t k = cut + both; k < size; ++k) step(second, o2, text[k]);
  // The first half ends in the start state, which writes nothing at the end of a line.
  o2 = flush(second, o2);
  std::memmove(o, secondStart, static_cast<size_t>(o2 - secondStart));
  return o + (o2 - secondStart);
}

template char* LineMachine::RunAs<LineMachine::Form::kBytes, 16, true>(std::string_view, bool,
                                                                       char*) const;
template char* LineMachine::RunAs<LineMachine::Form::kBytes, 16, false>(std::string_view, bool,
                                                                        char*) const;
template char* LineMachine::RunAs<LineMachine::Form::kUtf16, 8, false>(std::string_view, bool,
                                                                       char*) const;
template char* LineMachine::RunAs<LineMachine::Form::kUtf16, 16, false>(std::string_view, bool,
                                                                        char*) const;

}  // namespace tavel
