/*
 * Finds the TSCII 1.7 spelling of the longest letter at the start of one-byte Unicode Tamil text,
 * using an index built once from the engine's character tables. The index groups every cell that
 * has both a Unicode and a TSCII form by the Unicode form's first byte, keeps one TSCII spelling
 * per Unicode form, and orders each group longest first. LongestTsciiLetter then tries only the
 * group of the text's first byte.
 */
#include "rtfconv/unicode_tamil.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/charset.h"

namespace tavel::rtf {
namespace {

struct Spelling {
  std::string_view unicode;  // one-byte form
  std::string_view tscii;
};

// The letters of the Unicode table with their TSCII spellings, by first byte, longest first
// so that the first match is the longest.
const std::array<std::vector<Spelling>, 256>& SpellingsByFirstByte() {
  // Built on first use; initialisation of a local static runs once even with several threads.
  static const auto table = [] {
    std::array<std::vector<Spelling>, 256> by_first{};
    for (int row = 0; row < engine::kTableRows; ++row) {
      for (int column = 0; column < engine::kTableColumns; ++column) {
        const std::string_view unicode = engine::Cell(row, column, engine::kUnicodeTamil);
        const std::string_view tscii = engine::Cell(row, column, engine::kTscii);
        if (unicode.empty() || tscii.empty()) continue;
        auto& list = by_first[static_cast<unsigned char>(unicode[0])];
        const bool known = std::any_of(list.begin(), list.end(),
                                       [&](const Spelling& s) { return s.unicode == unicode; });
        // When two cells share a Unicode form, the first one met, in row then column order, gives
        // the spelling.
        if (!known) list.push_back({unicode, tscii});
      }
    }
    for (auto& list : by_first) {
      // stable_sort keeps table order among forms of equal length.
      std::stable_sort(list.begin(), list.end(), [](const Spelling& a, const Spelling& b) {
        return a.unicode.size() > b.unicode.size();
      });
    }
    return by_first;
  }();
  return table;
}

}  // namespace

TsciiLetter LongestTsciiLetter(std::string_view one_byte) {
  if (one_byte.empty()) return {};
  // The first form that prefixes the text is the longest: a two-byte form is tried before a
  // one-byte form with the same first byte, so both bytes are taken when both match.
  for (const Spelling& s : SpellingsByFirstByte()[static_cast<unsigned char>(one_byte[0])]) {
    if (one_byte.starts_with(s.unicode)) return {s.unicode.size(), s.tscii};
  }
  return {};
}

}  // namespace tavel::rtf
