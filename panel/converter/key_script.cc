/*
 * Turns a keystroke script into platform key events with a recursive-descent parser: Items reads a
 * run of items, Item reads one, and Braced reads a "{...}" key, each appending to the parser's
 * events and returning a KeyScriptCode. Since kKeysOk is 0, every "if (int rc = ...)" returns the
 * first nonzero code up through all levels at once. ParseKeyScript hands out the events only when
 * the whole script parsed, so a failed script yields none.
 */
#include "panel/converter/key_script.h"

#include <cctype>
#include <string>

#include "tavel/utf.h"
#include "tavel/text.h"

namespace tavel {
namespace {

using platform::KeyEvent;

// One entry of the name table; the entries are compared with EqualsIgnoringCase, so "bs", "Bs" and
// "BS" are the same key.
struct NamedKey {
  std::string_view name;
  uint16_t vk;  // 0: a queue synchronisation
};

// Virtual-key numbers. BREAK is the Pause/Break key.
constexpr NamedKey kNamedKeys[] = {
    {"QUEUESYNC", 0},    {"CAPSLOCK", 0x14}, {"NUMLOCK", 0x90},   {"SCROLLOCK", 0x91}, {"ESCAPE", 0x1B},
    {"ESC", 0x1B},       {"ENTER", 0x0D},    {"HELP", 0x2F},      {"PRTSC", 0x2C},     {"TAB", 0x09},
    {"BREAK", 0x13},     {"CLEAR", 0x0C},    {"BACKSPACE", 0x08}, {"BS", 0x08},        {"BKSP", 0x08},
    {"DELETE", 0x2E},    {"DEL", 0x2E},      {"INSERT", 0x2D},    {"LEFT", 0x25},      {"RIGHT", 0x27},
    {"UP", 0x26},        {"DOWN", 0x28},     {"PGUP", 0x21},      {"PGDN", 0x22},      {"HOME", 0x24},
    {"END", 0x23},
};

// The character at `pos` (UTF-8, or a lone byte of anything else), advancing `pos`.
char32_t NextChar(std::string_view s, size_t& pos) {
  if (auto c = DecodeUtf8(s, pos)) return *c;
  return static_cast<unsigned char>(s[pos++]);
}

// A name of exactly one character, either UTF-8 or a lone byte, types that character, so
// one-letter names never reach the table or the F-key check. "F12" gives 0x6F + 12 = 0x7B; "F0",
// "F01" and "F17" give nothing. The n > 16 test stops the number from growing, so it cannot
// overflow.
std::optional<KeyEvent> KeyForName(std::string_view name) {
  size_t pos = 0;
  const char32_t first = name.empty() ? 0 : NextChar(name, pos);
  if (!name.empty() && pos == name.size()) return KeyEvent::Character(first);
  for (const NamedKey& k : kNamedKeys) {
    if (EqualsIgnoringCase(name, k.name)) return k.vk ? KeyEvent::Key(k.vk) : KeyEvent::QueueSync();
  }
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    for (char c : name.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c)) || n > 16) return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 16 && name[1] != '0') return KeyEvent::Key(static_cast<uint16_t>(0x6F + n));
  }
  return std::nullopt;
}

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  // A ')' closes only a group; at the top level it falls through to Item and types itself.
  int Items(bool inGroup) {
    while (pos_ < s_.size()) {
      if (inGroup && s_[pos_] == ')') {
        ++pos_;
        return kKeysOk;
      }
      if (int rc = Item()) return rc;
    }
    return inGroup ? kKeysUnclosedGroup : kKeysOk;
  }

  std::vector<KeyEvent> events;

 private:
  // Each event is checked against kMaxKeyEvents as it is added, so no script can grow the queue
  // past the cap.
  int Push(KeyEvent e) {
    if (events.size() >= platform::kMaxKeyEvents) return kKeysTooMany;
    events.push_back(e);
    return kKeysOk;
  }

  // A modifier pushes its event, then one following item (which may be a group or another
  // modifier), then the same event again: "^+a" gives Ctrl, Shift, a, Shift, Ctrl. At the end of
  // the script or before ')', it brackets nothing.
  int Item() {
    const char c = s_[pos_];
    switch (c) {
      case '+':
      case '^':
      case '%': {
        ++pos_;
        const uint16_t vk = c == '+' ? platform::kVirtualKeyShift
                            : c == '^' ? platform::kVirtualKeyControl
                                       : platform::kVirtualKeyAlt;
        if (int rc = Push(KeyEvent::Modifier(vk))) return rc;
        if (pos_ < s_.size() && s_[pos_] != ')') {
          if (int rc = Item()) return rc;
        }
        return Push(KeyEvent::Modifier(vk));
      }
      case '(':
        ++pos_;
        return Items(true);
      case '~':
        ++pos_;
        return Push(KeyEvent::Key(0x0D));
      case '{':
        return Braced();
      default:
        return Push(KeyEvent::Character(NextChar(s_, pos_)));
    }
  }

  int Braced() {
    // "{}}" names the "}" key; otherwise the name ends at the first "}".
    const size_t from = pos_ + 1;
    // The search starts one past a leading '}', so "{}}" names the '}' key. A lone "{}" then finds
    // no closing brace and fails as unclosed.
    const size_t close = s_.find('}', from < s_.size() && s_[from] == '}' ? from + 1 : from);
    if (close == std::string_view::npos) return kKeysUnclosedBrace;
    std::string_view body = s_.substr(from, close - from);
    pos_ = close + 1;
    std::string_view name = body, count;
    // A name is one character (which may be a blank) or a word; the count follows a blank.
    size_t first = 0;
    // The first character is skipped before looking for a blank, so a blank can itself be the
    // name: "{  3}" types three blanks, and "{BS 3}" splits into "BS" and "3".
    if (!body.empty()) NextChar(body, first);
    const size_t blank = body.find(' ', first);
    if (blank != std::string_view::npos) {
      name = body.substr(0, blank);
      count = body.substr(blank + 1);
    }
    const auto key = KeyForName(name);
    if (!key) return kKeysUnknownName;
    size_t repeat = 1;
    if (blank != std::string_view::npos) {
      if (count.empty()) return kKeysBadCount;
      repeat = 0;
      for (char d : count) {
        if (!std::isdigit(static_cast<unsigned char>(d))) return kKeysBadCount;
        repeat = repeat * 10 + static_cast<size_t>(d - '0');
        // The count is checked after every digit, so a long count fails as kKeysTooMany before it
        // can overflow. Leading zeros are accepted.
        if (repeat > platform::kMaxKeyEvents) return kKeysTooMany;
      }
      if (repeat == 0) return kKeysBadCount;
    }
    for (size_t i = 0; i < repeat; ++i) {
      if (int rc = Push(*key)) return rc;
    }
    return kKeysOk;
  }

  std::string_view s_;
  size_t pos_ = 0;
};

}  // namespace

KeyScript ParseKeyScript(std::string_view script) {
  Parser parser(script);
  KeyScript result;
  result.code = parser.Items(false);
  if (result.code == kKeysOk) result.events = std::move(parser.events);
  return result;
}

}  // namespace tavel
