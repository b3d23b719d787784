#include "line_view.h"

#include <algorithm>

#include "engine/charset.h"
#include "tavel/text.h"
#include "tavel/utf.h"

namespace tavel::tools {
namespace {

// How far before the end of the line the cursor is saved: a key's edit rarely reaches
// further back (a few syllables), and what lies behind it is rewritten on every key.
constexpr size_t kRewrittenTail = 24;

// Signs, joiners and other marks that a terminal draws on the character before them: the
// saved cursor never sits in front of one.
bool JoinsPrevious(char32_t ch) {
  if ((ch >= 0x0300 && ch <= 0x036F) || ch == 0x200C || ch == 0x200D) return true;
  if (ch < 0x0900 || ch > 0x0D7F) return false;
  // The Indic blocks keep their signs at the same places: 01-03, 3A-57 and 62-63.
  const char32_t place = ch & 0x7F;
  return (place >= 0x01 && place <= 0x03) || (place >= 0x3A && place <= 0x57) || place == 0x62 ||
         place == 0x63;
}

// A byte offset at most kRewrittenTail bytes before the end of `line`, where a character
// that stands on its own starts.
size_t SavePoint(std::string_view line) {
  size_t pos = line.size() > kRewrittenTail ? line.size() - kRewrittenTail : 0;
  while (pos > 0) {
    size_t next = pos;
    const auto ch = DecodeUtf8(line, next);
    if (ch && !JoinsPrevious(*ch)) break;
    // Inside a character or before a mark: step back to the previous character start.
    do --pos;
    while (pos > 0 && (static_cast<unsigned char>(line[pos]) & 0xC0) == 0x80);
  }
  return pos;
}

}  // namespace

void AppendShown(std::string& out, std::u16string_view text, int encoding, bool hex) {
  if (engine::IsUnicodeEncoding(encoding)) {
    AppendUtf16AsUtf8(out, text);
    return;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i] & 0xFF);
    if (!hex) {
      out += static_cast<char>(b);
      continue;
    }
    if (i > 0) out += ' ';
    AppendHexByte(out, b, HexLetters::kLower);
  }
}

void LineView::Update(std::string_view line, std::string& out) {
  const size_t common = static_cast<size_t>(
      std::mismatch(shown_.begin(), shown_.end(), line.begin(), line.end()).first - shown_.begin());
  size_t from = 0;
  if (hasSaved_ && saved_ <= common) {
    out +=
        "\x1b"
        "8\x1b[K";
    from = saved_;
  } else {
    out += "\r\x1b[2K";
  }
  const size_t save = std::max(from, SavePoint(line));
  out.append(line.substr(from, save - from));
  out +=
      "\x1b"
      "7";
  out.append(line.substr(save));
  shown_.assign(line);
  saved_ = save;
  hasSaved_ = true;
}

void LineView::Forget() {
  shown_.clear();
  hasSaved_ = false;
}

}  // namespace tavel::tools
