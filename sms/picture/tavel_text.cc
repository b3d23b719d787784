/*
 * Converts UTF-8 to Tavel bytes in two passes: it decodes the text to code points, then replaces
 * each Tamil run with the first matching spelling, which is also the longest. The table is built
 * once from the engine's letter tables and pairs each cell's Tavel bytes with the code points of
 * the same cell's one-byte Unicode Tamil form.
 */
#include "sms/picture/tavel_text.h"

#include <algorithm>
#include <vector>

#include "engine/charset.h"
#include "tavel/one_byte_tamil.h"
#include "tavel/utf.h"

namespace tavel::sms {
namespace {

struct Spelling {
  std::u32string unicode;
  std::string_view tavel;
};

const std::vector<Spelling>& Spellings() {
  static const std::vector<Spelling> table = [] {
    std::vector<Spelling> t;
    using namespace engine;
    for (int row = 0; row < static_cast<int>(kConsonantCodes.size()); ++row) {
      for (int col = 0; col < kTableColumns; ++col) {
        const auto tavel = Cell(row, col, kTavel);
        const auto uni = Cell(row, col, kUnicodeTamil);
        // A cell that is missing in either encoding has nothing to pair with and is left out.
        if (tavel.empty() || uni.empty()) continue;
        std::u32string u;
        for (const char b : uni) u += UnicodeFromOneByteTamil(static_cast<unsigned char>(b));
        t.push_back({std::move(u), tavel});
      }
    }
    // Longest first, so a consonant with its sign wins over the bare consonant.
    std::stable_sort(t.begin(), t.end(),
                     [](const Spelling& a, const Spelling& b) { return a.unicode.size() > b.unicode.size(); });
    return t;
  }();
  return table;
}

}  // namespace

std::string TavelFromUtf8(std::string_view utf8) {
  std::u32string text;
  for (size_t pos = 0; pos < utf8.size();) {
    const auto ch = DecodeUtf8(utf8, pos);
    // A byte that does not decode becomes a single '?' and is skipped on its own. On success, only
    // DecodeUtf8 moves pos.
    if (!ch) {
      text += U'?';
      ++pos;
      continue;
    }
    text += *ch;
  }
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const char32_t ch = text[i];
    if (ch < 0x80) {
      out += static_cast<char>(ch);
      ++i;
      continue;
    }
    const Spelling* best = nullptr;
    for (const auto& s : Spellings()) {
      // compare reads at most to the end of text, so a spelling longer than what remains cannot
      // match.
      if (text.compare(i, s.unicode.size(), s.unicode) == 0) {
        best = &s;
        break;
      }
    }
    if (best == nullptr) {
      out += '?';
      ++i;
      continue;
    }
    out += best->tavel;
    i += best->unicode.size();
  }
  return out;
}

}  // namespace tavel::sms
