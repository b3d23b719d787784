#include "panel/converter/detect.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "panel/converter/encodings.h"
#include "tavel/cp1252.h"
#include "tavel/files.h"
#include "tavel/utf.h"

namespace tavel {
namespace {

using enum ConverterId;

struct Candidate {
  ConverterId identifier;
  std::initializer_list<uint8_t> letters, before, after;
};

constexpr std::initializer_list<uint8_t> kTavelLetters = {
    0x8D, 0x9C, 0xA5, 0xB0, 0xBA, 0xE9, 0xC6, 0xCC, 0xD2, 0xD7, 0xDD, 0xE3,
    0x9A, 0xA3, 0xAB, 0xEE, 0xC0, 0xB5, 0xF3, 0xF9, 0xF5, 0xF7, 0xFB};

// In the order ties are settled.
constexpr Candidate kCandidates[] = {
    {kTavel, kTavelLetters, {0x97, 0xFE, 0x80}, {0x91, 0x92, 0x93, 0x94, 0x95}},
    {kQuorel6, kTavelLetters, {0x7D, 0x7E, 0x80}, {0x5B, 0x5D, 0x5E, 0x60, 0x7B}},
    {kTscii17,
     {0xB8, 0xBA, 0xBC, 0xBE, 0xC0, 0xC8, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7,
      0xB9, 0xBB, 0xBD, 0xC9, 0xC1, 0xBF, 0x83, 0x86, 0x84, 0x85, 0x87},
     {0xA6, 0xA7, 0xA8},
     {0xA1, 0xA2, 0xA3, 0xA4, 0xA5}},
    {kTab,
     {0xE8, 0xEA, 0xEC, 0xEE, 0xF0, 0xF8, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7,
      0xE9, 0xEB, 0xED, 0xF9, 0xF1, 0xEF, 0xFC, 0xFB, 0xFD, 0xFE, 0xFA},
     {0xAA, 0xAB, 0xAC},
     {0xA3, 0xA4, 0xA6, 0xA7, 0xA8, 0xA2}},
    {kLippi,
     {0xA3, 0xA9, 0xAF, 0xB5, 0xBB, 0xC1, 0xC7, 0xCD, 0xD3, 0xDA, 0xE1, 0xE5, 0xE9, 0xED, 0xF1},
     {0xF6, 0xF7, 0xF8},
     {0xF5, 0x91, 0x92, 0xFA, 0xFB}},
    {kKanian,
     {0xB4, 0xB6, 0xB9, 0xBB, 0xBD, 0xC5, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3,
      0xC4, 0xB5, 0xB8, 0xBA, 0xC6, 0xBE, 0xBC, 0xF7, 0xF9, 0xF8, 0xF6},
     {0xD7, 0xD8, 0xD9},
     {0xD4, 0xD5, 0xD6, 0xFA, 0xFC}},
};
constexpr size_t kCandidateCount = std::size(kCandidates);

// Each byte's membership of the candidates' three sets, one bit per candidate.
struct Tables {
  std::array<uint8_t, 256> letter{}, before{}, after{};
  // The scores of a set of candidates, one 10-bit counter each, packed so that a position
  // adds to all six counters with one addition.
  std::array<uint64_t, 64> lanes{};
};

constexpr int kLaneBits = 10;
// Two points at most per position: a block of this many positions cannot overflow a lane.
constexpr size_t kBlock = 500;

constexpr Tables MakeTables() {
  Tables t;
  for (size_t c = 0; c < kCandidateCount; ++c) {
    const uint8_t bit = static_cast<uint8_t>(1u << c);
    for (uint8_t b : kCandidates[c].letters) t.letter[b] |= bit;
    for (uint8_t b : kCandidates[c].before) t.before[b] |= bit;
    for (uint8_t b : kCandidates[c].after) t.after[b] |= bit;
  }
  for (uint64_t m = 0; m < 64; ++m) {
    for (size_t c = 0; c < kCandidateCount; ++c) {
      if (m & (1u << c)) t.lanes[m] += uint64_t{1} << (kLaneBits * c);
    }
  }
  return t;
}
constexpr Tables kTables = MakeTables();

// Points of positions [from, to) of `p` (length n), added to `scores`.
void ScoreRange(const uint8_t* p, size_t n, size_t from, size_t to,
                std::array<uint32_t, kCandidateCount>& scores) {
  uint64_t acc = 0;
  size_t i = from;
  // The first and last positions have only one neighbour.
  if (i == 0 && i < to) {
    const uint8_t m = kTables.letter[p[0]];
    if (n > 1) acc += kTables.lanes[m & kTables.after[p[1]]];
    ++i;
  }
  const size_t inner_end = to < n ? to : n - 1;
  for (; i < inner_end; ++i) {
    const uint8_t m = kTables.letter[p[i]];
    acc += kTables.lanes[m & kTables.before[p[i - 1]]] + kTables.lanes[m & kTables.after[p[i + 1]]];
  }
  if (i < to) {  // the last position, n - 1 > 0
    acc += kTables.lanes[kTables.letter[p[i]] & kTables.before[p[i - 1]]];
  }
  for (size_t c = 0; c < kCandidateCount; ++c) {
    scores[c] += static_cast<uint32_t>((acc >> (kLaneBits * c)) & ((1u << kLaneBits) - 1));
  }
}

// The reads detection makes: a line with its line feed, or 998 bytes of a longer one.
template <typename Fn>
void ForEachRead(std::string_view content, Fn&& fn) {
  size_t pos = 0;
  for (size_t reads = 0; reads < kDetectMaxReads && pos < content.size(); ++reads) {
    const size_t limit = std::min(kDetectReadBytes, content.size() - pos);
    const void* nl = std::memchr(content.data() + pos, '\n', limit);
    const size_t len = nl ? static_cast<size_t>(static_cast<const char*>(nl) - (content.data() + pos)) + 1 : limit;
    fn(content.substr(pos, len));
    pos += len;
  }
}

// Cuts an incomplete UTF-8 sequence off the end of a text read only in part.
std::string_view WithoutPartialTail(std::string_view text) {
  for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto c = static_cast<unsigned char>(text[text.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // continuation byte: look further back
    if (c >= 0xC0) {
      const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      if (need > back) return text.substr(0, text.size() - back);
    }
    break;
  }
  return text;
}

// TAB and TAM share their consonants and most vowel signs. TAB writes the pulli and the i
// and ii signs as sign bytes after the consonant (A2, A4, A6); TAM has no such bytes and
// writes those forms as letters of their own, on bytes TAB leaves to punctuation (and on the
// ASCII letters).
struct TabTamEvidence {
  uint32_t tab = 0, tam = 0;
};

constexpr std::array<bool, 256> MakeTamOnly() {
  std::array<bool, 256> only{};
  for (int b = 0x82; b <= 0x8C; ++b) only[b] = true;
  for (int b = 0x98; b <= 0x9C; ++b) only[b] = true;
  only[0x9F] = only[0xA1] = true;
  return only;
}
constexpr std::array<bool, 256> kTamOnly = MakeTamOnly();
constexpr uint8_t kTabBit = 1u << 3;  // kTab's place in kCandidates
static_assert(kCandidates[3].identifier == kTab);

TabTamEvidence WeighTabTam(std::string_view text) {
  TabTamEvidence e;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (kTamOnly[b]) {
      ++e.tam;
    } else if ((b == 0xA2 || b == 0xA4 || b == 0xA6) && i > 0 &&
               (kTables.letter[static_cast<unsigned char>(text[i - 1])] & kTabBit)) {
      ++e.tab;
    }
  }
  return e;
}

// TAB or TAM by the evidence; nothing when neither clearly outweighs the other. Text with no
// evidence either way reads the same in both and counts as TAB.
std::optional<ConverterId> TabOrTam(const TabTamEvidence& e) {
  if (e.tam == 0 || e.tab >= 4 * uint64_t{e.tam}) return kTab;
  if (e.tab == 0 || e.tam >= 4 * uint64_t{e.tab}) return kTam;
  return std::nullopt;
}

bool HasNonAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return true;
  }
  return false;
}

// Unicode Tamil (U+0B80 to U+0BFF) in UTF-8 starts E0 AE or E0 AF.
bool HasUtf8Tamil(std::string_view text) {
  for (size_t pos = text.find('\xE0'); pos != std::string_view::npos; pos = text.find('\xE0', pos + 1)) {
    if (pos + 1 < text.size() && (text[pos + 1] == '\xAE' || text[pos + 1] == '\xAF')) return true;
  }
  return false;
}

// UTF-16 without a byte-order mark: Tamil puts 0B, and ASCII 00, in every other byte; the
// bytes that hold them tell the byte order.
std::optional<TextForm> Utf16WithoutMark(std::string_view head) {
  size_t high[2] = {0, 0};
  for (size_t i = 0; i < head.size(); ++i) {
    if (head[i] == '\x0B' || head[i] == '\0') ++high[i & 1];
  }
  const size_t units = head.size() / 2;
  const bool little = high[1] > high[0];
  const size_t more = little ? high[1] : high[0], fewer = little ? high[0] : high[1];
  if (units == 0 || more * 4 < units || fewer * 4 > more) return std::nullopt;
  return little ? TextForm::kUtf16 : TextForm::kUtf16Be;
}

}  // namespace

ConverterId DetectLineEncoding(std::string_view bytes) {
  if (bytes.find('\x0B') != std::string_view::npos) return kUnicode;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  std::array<uint32_t, kCandidateCount> scores{};
  for (size_t from = 0; from < n; from += kBlock) ScoreRange(p, n, from, std::min(n, from + kBlock), scores);
  size_t best = 0;
  for (size_t c = 1; c < kCandidateCount; ++c) {
    if (scores[c] > scores[best]) best = c;
  }
  if (scores[best] == 0) return kNone;
  const ConverterId winner = kCandidates[best].identifier;
  if (winner == kTscii17 && bytes.find('\xAD') != std::string_view::npos) return kTscii16;
  if (winner == kTab) return TabOrTam(WeighTabTam(bytes)).value_or(kTab);
  return winner;
}

TextDetection DetectText(std::string_view content) {
  // In the order ties are settled.
  constexpr ConverterId kOrder[] = {kTavel, kTscii17, kTab, kUnicode, kLippi, kQuorel6, kKanian, kTscii16, kTam};
  std::array<uint32_t, std::size(kOrder)> counts{};
  ForEachRead(content, [&](std::string_view read) {
    const ConverterId id = DetectLineEncoding(read);
    for (size_t k = 0; k < std::size(kOrder); ++k) {
      if (kOrder[k] == id) ++counts[k];
    }
  });
  if (counts[3] > 0) return {kUnicode, kNone};
  // TSCII 1.6 differs from 1.7 only by the byte AD, which few lines carry: the lines of
  // both vote for TSCII together, and any line with AD makes it 1.6. TAB and TAM lines vote
  // together too; the whole text's evidence tells them apart.
  const uint32_t tscii16Lines = counts[7];
  counts[1] += counts[7];
  counts[7] = 0;
  counts[2] += counts[8];
  counts[8] = 0;
  size_t best = 0;
  for (size_t k = 1; k < counts.size(); ++k) {
    if (counts[k] > counts[best]) best = k;
  }
  if (kOrder[best] == kTscii17 && tscii16Lines > 0) return {kTscii16, kNone};
  if (kOrder[best] == kTab) {
    if (const auto which = TabOrTam(WeighTabTam(content))) return {*which, kNone};
    return {kTab, kTam};
  }
  return {kOrder[best], kNone};
}

ConverterId DetectTextEncoding(std::string_view content) { return DetectText(content).identifier; }

Status ReadDetectionHead(std::FILE* f, const std::filesystem::path& path, std::string& head) {
  // Grown as it fills: most files are far smaller than what detection may look at.
  constexpr size_t kMost = kDetectReadBytes * kDetectMaxReads;
  head.clear();
  for (size_t step = 16 << 10; head.size() < kMost; step *= 4) {
    const size_t have = head.size();
    head.resize(std::min(kMost, have + step));
    const size_t got = std::fread(head.data() + have, 1, head.size() - have, f);
    head.resize(have + got);
    if (got == 0) break;
  }
  if (std::ferror(f)) return Error{"File " + path.string() + " cannot be opened ! (" + SystemErrorText(errno) + ")"};
  return Ok();
}

Result<std::string> ReadDetectionHead(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return Error{"File " + path.string() + " cannot be opened ! (" + SystemErrorText(errno) + ")"};
  std::string head;
  if (Status read = ReadDetectionHead(f.get(), path, head); !read) return read.error();
  return head;
}

Result<ConverterId> DetectFileEncoding(const std::filesystem::path& path) {
  auto head = ReadDetectionHead(path);
  if (!head) return head.error();
  return DetectTextEncoding(*head);
}

Inspection InspectText(std::string_view head) {
  if (head.starts_with("\xFF\xFE")) return {kUnicode, TextForm::kUtf16};
  if (head.starts_with("\xFE\xFF")) return {kUnicode, TextForm::kUtf16Be};
  if (const std::optional<TextForm> utf16 = Utf16WithoutMark(head)) return {kUnicode, *utf16};
  if (head.starts_with("\xEF\xBB\xBF")) return {kUnicode, TextForm::kUtf8};
  const std::string_view whole = WithoutPartialTail(head);
  if (HasNonAscii(whole) && whole.find('\x0B') == std::string_view::npos && IsValidUtf8(whole)) {
    if (HasUtf8Tamil(whole)) return {kUnicode, TextForm::kUtf8};
    if (auto bytes = Cp1252Utf8ToBytes(whole)) {
      // Only when the recovered bytes show Tamil letters: accented Latin text is left alone.
      ConverterId id = kNone;
      bool evidence = false;
      ForEachRead(*bytes, [&](std::string_view read) { evidence = evidence || DetectLineEncoding(read) != kNone; });
      if (evidence) id = DetectTextEncoding(*bytes);
      if (evidence && id != kUnicode) return {id, TextForm::kCp1252Utf8};
    }
  }
  const TextDetection found = DetectText(head);
  return {found.identifier, TextForm::kBytes, found.ambiguousWith};
}

Result<Inspection> InspectFile(const std::filesystem::path& path) {
  auto head = ReadDetectionHead(path);
  if (!head) return head.error();
  return InspectText(*head);
}

}  // namespace tavel

namespace tavel {
bool LooksLikeUtf8(std::string_view head) { return IsValidUtf8(WithoutPartialTail(head)); }
}  // namespace tavel
