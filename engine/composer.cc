/*
 * Turns key presses into edits of the text. Translate turns a virtual key and Shift into a key
 * character. ComposeBytes sends it to the Indic composer, a syllabic state machine or a typewriter
 * scanner, chosen by layout and encoding. Type and Compose widen the resulting bytes into UTF-16
 * units with ToUnits. Layout tables are rows of key characters and codes, built at compile time
 * and checked by static_asserts. One ComposerState persists across calls: the state, previous key,
 * consonant and vowel codes, pending flags and last output length. That is how a press can replace
 * what earlier presses typed; Reset returns the state machine to idle.
 */
#include "engine/composer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/layout_row.h"

namespace tavel::engine {
namespace {

using enum SyllableState;

// ---- Layout tables -------------------------------------------------------------------------

constexpr LayoutRow Row(std::string_view text) {
  LayoutRow row{};
  // A throw reached while building a constexpr table stops the build. Any unused cells stay zero.
  if (text.size() > kLayoutRowChars) throw "layout row too long";
  for (std::size_t i = 0; i < text.size(); ++i) row[i] = text[i];
  return row;
}

// clang-format off
constexpr std::string_view kTavelVowels[] = {
    // rows 7, 8, 9, 10 at each position
    "aaaA", "A*A*", "iiiI", "I*I*", "uuuU", "U*U*", "eeeE", "aeeE",
    "E*E*", "aiXX", "oooO", "oaoO", "O*O*", "auQQ", "q*q*",
};

// Rows 0..6 at each position: three keys, the code after each key, the cluster tail.
constexpr std::string_view kTavelConsonants[] = {
    "R**R***", "v**v***", "l**l***", "n**n***", "n=*nn**", "y**y***", "N**N***", "z**z***",
    "t**d***", "d**d***", "th*tt**", "k**k***", "g**k***", "m**m***", "p**p***", "b**p***",
    "t**d***", "n-*ww**", "w**w***", "r**r***", "L**L***", "ch*cc**", "s**cc**", "ng*gg**",
    "nj*GG**", "S**S***", "sh*ss**", "j**j***", "h**h***", "sr*WWW*", "sriWWW*", "sRiWWW*",
    "x**x***", "dr*RR**", "trh11*R", "nth222t", "nd*33*d", "ndr444R", "tt*d55d", "tthdd6t",
    "njj777c",
};
constexpr std::size_t kTavelPositions = std::size(kTavelConsonants);

// Turns each position's seven characters into column n of rows 0..6. The ta variant rewrites
// positions 8, 38 and 39 and stops before position 40. That leaves 40 columns instead of 41, which
// the static_assert on row 0 checks.
constexpr LayoutTable BuildTavel(bool taVariant) {
  LayoutTable t{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < kTavelPositions; ++i) {
    std::string_view cells = kTavelConsonants[i];
    if (taVariant) {
      if (i == 8) cells = "t**t***";
      if (i == 38) cells = "njj777c";
      if (i == 39) cells = "^**^***";
      if (i == 40) break;
    }
    for (int r = 0; r < 7; ++r) t.rows[r][n] = cells[r];
    ++n;
  }
  // The vowel rows are the same for both variants; only the consonant rows differ.
  for (std::size_t i = 0; i < std::size(kTavelVowels); ++i)
    for (int r = 0; r < 4; ++r) t.rows[7 + r][i] = kTavelVowels[i][r];
  return t;
}

struct LayoutRows {
  std::string_view rows[kLayoutRows];
};

// An empty string gives an all-zero row, which no key should match.
constexpr LayoutTable Build(const LayoutRows& layoutText) {
  LayoutTable t{};
  for (int r = 0; r < kLayoutRows; ++r) t.rows[r] = Row(layoutText.rows[r]);
  return t;
}

// Syllabic layouts use rows 0, 3 (consonant key, code), 7, 9 (vowel key, code) and 11, 12
// (symbol key, byte).
constexpr LayoutTable kTamil99 = Build({{
    "QWERTYyuiop[]hjkl;'vbnm/^", "", "", "SsjhxWLRndNcGkpmtwyvglrz^", "", "", "",
    "qwertasdfFgzxc", "", "AIUXEaiuqqeQOo", "", "OPKL:\"M", "[]\":;'/",
}});

constexpr LayoutTable kTamil97 = Build({{
    "tunop[bijkhl;m'y/]IOUPY{", "", "", "RvlnyNztkmpdwrLcgGSsjhWx", "", "", "",
    "csdxeqgravwzfF", "", "aAiIuUeEXoOQqq", "", "QWERKLZX<>", "()()\"'<>;/",
}});

constexpr LayoutTable kQuorel6Layout = Build({{
    "YIOPLUmyo;[/Kjlkh'puJin]", "", "", "SsjhxWLRndNcGkpmtwyvglrz", "", "", "",
    "sewatvdfgzrxcb", "", "AIUXEoiuqqeQOa", "", "`~", ";'",
}});

// Typewriter layouts: rows 0/3 consonant keys, 1/4 independent vowels, 2/5/6 consonants with
// their vowel, 7/9 stand-alone signs, 8/10 vowel modifiers, 11/12 symbols.
constexpr LayoutTable kMylai98 = Build({{
    "!qwrtyp[]sdghjklzxXcvbnm", "`~;:uU'\"_oO$#", "QWRTPDFGHJKLZCVBNM",
    "WLGrtyphjSdgNnklzsxcvRwm", "aAiIuUeEXoOQq", "LGrtkdddNnklzccRwm", "uuuuUuiIuuuuuuUuuu",
    "AeEa{}", "iI<>SfY\\", "XeEAuU", "iIuUQqUU", "|@^", "!\xA9\"",
}});

constexpr LayoutTable kTypewriter = Build({{
    "|$&_+wertyuasdfgjkl'H\"z#", "mM/<cCvVIxX`", "qoWERTYUOSDFGJKLN",
    "SjsWhRwcvlryLnkptmdgzGNx", "aAiIuUeEXoOq", "NdRwcklrdLnkztmdc", "uiuuuUuuIuuuuuuuU",
    "ibnh", "%^p[]P{};:", "XeEA", "uUiuXIUUqU", ">-#*:~", "-/%'\"*",
}});

// clang-format on
constexpr LayoutTable kTavelDefault = BuildTavel(false);
constexpr LayoutTable kTavelTa = BuildTavel(true);
constexpr LayoutTable kEmpty{};

// Counts up to the first zero. The asserts below check that each key row has exactly as many
// entries as its code row, so every key found has a code.
constexpr std::size_t RowLength(const LayoutRow& row) {
  std::size_t n = 0;
  while (n < kLayoutRowChars && row[n] != 0) ++n;
  return n;
}

static_assert(RowLength(kTamil99.rows[0]) == 25 && RowLength(kTamil99.rows[3]) == 25);
static_assert(RowLength(kTamil99.rows[7]) == 14 && RowLength(kTamil99.rows[9]) == 14);
static_assert(RowLength(kTamil97.rows[0]) == 24 && RowLength(kTamil97.rows[3]) == 24);
static_assert(RowLength(kTamil97.rows[11]) == 10 && RowLength(kTamil97.rows[12]) == 10);
static_assert(RowLength(kQuorel6Layout.rows[0]) == 24 && RowLength(kQuorel6Layout.rows[3]) == 24);
static_assert(RowLength(kQuorel6Layout.rows[7]) == 14 && RowLength(kQuorel6Layout.rows[9]) == 14);
static_assert(RowLength(kMylai98.rows[0]) == 24 && RowLength(kMylai98.rows[3]) == 24);
static_assert(RowLength(kMylai98.rows[1]) == 13 && RowLength(kMylai98.rows[4]) == 13);
static_assert(RowLength(kMylai98.rows[2]) == 18 && RowLength(kMylai98.rows[6]) == 18);
static_assert(RowLength(kMylai98.rows[8]) == 8 && RowLength(kMylai98.rows[10]) == 8);
static_assert(RowLength(kTypewriter.rows[0]) == 24 && RowLength(kTypewriter.rows[3]) == 24);
static_assert(RowLength(kTypewriter.rows[1]) == 12 && RowLength(kTypewriter.rows[4]) == 12);
static_assert(RowLength(kTypewriter.rows[2]) == 17 && RowLength(kTypewriter.rows[6]) == 17);
static_assert(RowLength(kTypewriter.rows[8]) == 10 && RowLength(kTypewriter.rows[10]) == 10);
static_assert(RowLength(kTavelDefault.rows[0]) == 41 && RowLength(kTavelTa.rows[0]) == 40);

// ---- Matching ------------------------------------------------------------------------------

std::string_view Cells(const LayoutRow& row) { return {row.data(), row.size()}; }

// The whole fixed-width row, trailing zeros included, is passed as the view to search.
int Match(const LayoutRow& row, KeyChar key) { return RowFind(Cells(row), key); }

int PairedMatch(const LayoutRow& row, KeyChar key, const LayoutRow& paired, KeyChar prevKey) {
  return RowPairedFind(Cells(row), key, Cells(paired), prevKey);
}

int TripleMatch(const LayoutRow& row, KeyChar key, const LayoutRow& paired, KeyChar prevKey,
                const LayoutRow& first, KeyChar firstKey) {
  return RowTripleFind(Cells(row), key, Cells(paired), prevKey, Cells(first), firstKey);
}

// The byte at `key`'s place in `keys`, for the few keys that type one fixed byte.
std::optional<char> FixedByte(std::string_view keys, std::string_view bytes, KeyChar key) {
  if (key > 0xFF) return std::nullopt;
  const auto i = keys.find(static_cast<char>(key));
  if (i == std::string_view::npos) return std::nullopt;
  return bytes[i];
}

// Reads the code at a position that Match or a similar search returned.
char Code(const LayoutRow& row, int i) { return row[static_cast<std::size_t>(i)]; }

}  // namespace

// Both typewriter layouts share one table; only ComposeTypewriter treats their modifier keys
// differently. Tavel Indic and unknown numbers get the all-zero table.
const LayoutTable& BuiltInLayout(int layout) {
  switch (layout) {
    case kLayoutTavel:
      return kTavelDefault;
    case kLayoutTamil99:
      return kTamil99;
    case kLayoutTamil97:
      return kTamil97;
    case kLayoutMylai98:
      return kMylai98;
    case kLayoutNewTypewriter:
    case kLayoutOldTypewriter:
      return kTypewriter;
    case kLayoutQuorel6:
      return kQuorel6Layout;
    default:
      return kEmpty;
  }
}

const LayoutTable& TavelTaLayout() { return kTavelTa; }

// ---- Keys ----------------------------------------------------------------------------------

namespace {

struct PunctuationKey {
  int virtualKey;
  char plain;
  char shifted;
};
// Each entry gives the US virtual-key code of a punctuation key with its plain and shifted
// characters. The table is read forwards by Translate and backwards by UsKeyByRule.
constexpr PunctuationKey kPunctuation[] = {
    {0xC0, '`', '~'}, {0xBD, '-', '_'}, {0xBB, '=', '+'},  {0xDB, '[', '{'},
    {0xDD, ']', '}'}, {0xBA, ';', ':'}, {0xDE, '\'', '"'}, {0xBC, ',', '<'},
    {0xBE, '.', '>'}, {0xBF, '/', '?'}, {0xDC, '\\', '|'},
};
constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";

}  // namespace

// Shift alone gives 0, so Press passes it through. Letters become lower case unless Shift is down.
// A shifted digit takes its symbol, for example Shift+2 gives '@'. Any other key is ORed with
// kNonTextKey, which keeps it apart from the printable characters.
KeyChar Translate(int virtualKey, bool shift) {
  if (virtualKey == kVkShift) return 0;
  if (virtualKey >= 'A' && virtualKey <= 'Z') {
    return static_cast<KeyChar>(shift ? virtualKey : virtualKey - 'A' + 'a');
  }
  if (virtualKey >= '0' && virtualKey <= '9') {
    return static_cast<KeyChar>(shift ? kShiftedDigits[virtualKey - '0'] : virtualKey);
  }
  for (const auto& p : kPunctuation) {
    if (p.virtualKey == virtualKey) return static_cast<KeyChar>(shift ? p.shifted : p.plain);
  }
  return static_cast<KeyChar>(kNonTextKey | (virtualKey & 0xFF));
}

namespace {

// The reverse of Translate for ASCII. For example, '@' gives key '2' with Shift; characters above
// 0x7E, or with no key, give nullopt.
constexpr std::optional<UsKey> UsKeyByRule(char32_t ch) {
  if (ch == U' ') return UsKey{kVkSpace, false};
  if (ch == U'\t') return UsKey{kVkTab, false};
  if (ch == U'\r') return UsKey{kVkReturn, false};
  if (ch >= U'a' && ch <= U'z') return UsKey{static_cast<int>(ch - U'a' + 'A'), false};
  if (ch >= U'A' && ch <= U'Z') return UsKey{static_cast<int>(ch), true};
  if (ch >= U'0' && ch <= U'9') return UsKey{static_cast<int>(ch), false};
  if (ch > 0x7E) return std::nullopt;
  const auto c = static_cast<char>(ch);
  if (const auto i = kShiftedDigits.find(c); i != std::string_view::npos) {
    return UsKey{static_cast<int>('0' + i), true};
  }
  for (const auto& p : kPunctuation) {
    if (p.plain == c) return UsKey{p.virtualKey, false};
    if (p.shifted == c) return UsKey{p.virtualKey, true};
  }
  return std::nullopt;
}

// Every key is looked up once, at compile time: batch typing asks for each character.
constexpr auto kUsKeys = [] {
  // All 128 ASCII answers are computed once, so each lookup at run time is a single array read.
  std::array<std::optional<UsKey>, 0x80> keys{};
  for (char32_t ch = 0; ch < keys.size(); ++ch) keys[ch] = UsKeyByRule(ch);
  return keys;
}();

}  // namespace

// Anything at 0x80 or above has no US key.
std::optional<UsKey> UsKeyForCharacter(char32_t ch) {
  return ch < kUsKeys.size() ? kUsKeys[ch] : std::nullopt;
}

// ---- Composer ------------------------------------------------------------------------------

bool IsTamil99DoublingPair(KeyChar prevKey, KeyChar key) {
  // Each nasal key before the key of its stop (ng-k, nj-c, n-t, nN-T, m-p, nn-R).
  static constexpr KeyChar kPairs[][2] = {{'b', 'h'}, {']', '['}, {';', 'l'},
                                          {'p', 'o'}, {'k', 'j'}, {'i', 'u'}};
  // 'Y' and '^' never double. Any other key pressed twice does, and so does each listed nasal key
  // followed by its stop.
  if (key == 'Y' || key == '^') return false;
  if (key == prevKey) return true;
  for (const auto& pair : kPairs) {
    if (prevKey == pair[0] && key == pair[1]) return true;
  }
  return false;
}

// Only the state, the previous key and the last output length are cleared. Codes, flags, firstKey
// and the Indic state keep their values.
void Composer::Reset() {
  state_.state = kIdle;
  state_.prevKey = 0;
  state_.lastOutLen = 0;
}

void Composer::LoadTavelLayout(const TavelLayoutSettings& settings) {
  // The chosen variant replaces only consonant rows 0..6, so the vowel rows and any user rows
  // written earlier are kept. If newTa is absent the rows stay as they were.
  if (settings.newTa.has_value()) {
    const LayoutTable& variant = *settings.newTa ? kTavelTa : kTavelDefault;
    std::copy(variant.rows.begin(), variant.rows.begin() + 7, tavel_.rows.begin());
  }
  // Each key string that is given replaces one of rows 0..2. Rows 3..5 are always set to
  // kUserConsonantOrder, even when no key string is given.
  if (settings.userKeyboard.value_or(false)) {
    const std::optional<std::string>* keys[3] = {&settings.conso1stKey, &settings.conso2ndKey,
                                                 &settings.conso3rdKey};
    for (int r = 0; r < 3; ++r) {
      if (keys[r]->has_value()) {
        // A zero inside the value ends the row, as it would in the stored string.
        std::string_view text = **keys[r];
        // find gives npos when there is no zero. The min then caps the text at the row width, so
        // Row never throws here.
        text = text.substr(0, std::min(text.find('\0'), kLayoutRowChars));
        tavel_.rows[r] = Row(text);
      }
    }
    for (int r = 3; r <= 5; ++r) tavel_.rows[r] = Row(kUserConsonantOrder);
  }
}

// Unlike Type, the caller supplies prevKey and nothing records this output. An eraseUnits of 0 is
// copied as 0 and is not filled in from lastOutLen.
KeyEdit Composer::Compose(KeyChar key, KeyChar prevKey, int encoding, int layout) {
  const ByteEdit answer = ComposeBytes(key, prevKey, encoding, layout);
  KeyEdit edit;
  edit.passThrough = answer.passThrough;
  edit.replace = answer.replace;
  edit.eraseUnits = answer.eraseUnits;
  edit.size = static_cast<std::uint8_t>(
      ToUnits(answer.text(), encoding, layout, std::span<char16_t>(edit.units)));
  return edit;
}

KeyEdit Composer::Press(int virtualKey, bool shift, int encoding, int layout) {
  const KeyChar key = Translate(virtualKey, shift);
  // Shift on its own leaves the state alone, so prevKey is still the key before Shift when the
  // shifted key arrives.
  if (key == 0) {
    KeyEdit edit;
    edit.passThrough = true;
    return edit;
  }
  const KeyEdit edit = Type(key, encoding, layout);
  // The word-start rule looks for Space, Return and Tab by their key codes.
  if (edit.passThrough) state_.prevKey = static_cast<KeyChar>(virtualKey);
  return edit;
}

KeyEdit Composer::Type(KeyChar key, int encoding, int layout) {
  const ByteEdit answer = ComposeBytes(key, state_.prevKey, encoding, layout);
  state_.prevKey = key;
  KeyEdit edit;
  edit.passThrough = answer.passThrough;
  if (answer.passThrough) {
    state_.lastOutLen = 0;
    return edit;
  }
  edit.replace = answer.replace;
  if (answer.replace) {
    // An eraseUnits of 0 means "replace what was last typed". For example, if the previous edit
    // wrote 2 units, 2 are erased.
    edit.eraseUnits = answer.eraseUnits != 0 ? answer.eraseUnits : state_.lastOutLen;
  }
  edit.size = static_cast<std::uint8_t>(
      ToUnits(answer.text(), encoding, layout, std::span<char16_t>(edit.units)));
  // A leading virama is not part of what an aspirate typed next replaces.
  const bool leadingVirama =
      IsUnicodeEncoding(encoding) && answer.size > 0 && answer.bytes[0] == kViramaMarker;
  // For example, 3 units that start with a virama store 2. An aspirate typed next then erases only
  // the letter and keeps the virama in front of it.
  state_.lastOutLen = static_cast<std::uint16_t>(edit.size - (leadingVirama ? 1 : 0));
  return edit;
}

ByteEdit Composer::ComposeBytes(KeyChar key, KeyChar prevKey, int encoding, int layout) {
  // The Indic composer handles the Tavel Indic layout with any encoding, and every Indic Unicode
  // encoding with any layout. It keeps its own state in state_.indic.
  if (layout == kLayoutTavelIndic ||
      (encoding >= kUnicodeDevanagari && encoding <= kUnicodeGurmukhi)) {
    return IndicCompose(state_.indic, key, prevKey, encoding);
  }
  ByteEdit pass;
  pass.passThrough = true;
  // Encoding 13 and out-of-range numbers are passed through unchanged.
  if (!HasTable(encoding)) return pass;
  switch (layout) {
    case kLayoutTavel:
      return ComposeSyllabic(key, prevKey, encoding, layout, tavel_);
    case kLayoutTamil99:
    case kLayoutTamil97:
    case kLayoutQuorel6:
      return ComposeSyllabic(key, prevKey, encoding, layout, BuiltInLayout(layout));
    case kLayoutMylai98:
    case kLayoutNewTypewriter:
    case kLayoutOldTypewriter:
      return ComposeTypewriter(key, encoding, layout, BuiltInLayout(layout));
    default:
      return pass;
  }
}

ByteEdit Composer::ComposeSyllabic(KeyChar key, KeyChar prevKey, int encoding, int layout,
                                   const LayoutTable& table) {
  ComposerState& s = state_;
  const auto& rows = table.rows;
  // TAB and Unicode Tamil spell a pulli letter in two units, the other encodings in one. For
  // example, the TAB pulli k is E8 A2 and the TSCII one is EC.
  const std::uint16_t pulliWidth = (encoding == kTab || encoding == kUnicodeTamil) ? 2 : 1;
  // Tavel shows a new consonant with its pulli (code q) until a vowel arrives; the other layouts
  // show it with the inherent a.
  const char defaultVowel = layout == kLayoutTavel ? 'q' : 'a';
  ByteEdit answer;
  auto emit = [&](char consonant, char vowel) { answer.Set(Spell(consonant, vowel, encoding)); };
  auto replaceWith = [&](std::uint16_t erase) {
    answer.replace = true;
    answer.eraseUnits = erase;
  };

  // Stays true when the key does not continue the current syllable, and then the new-syllable code
  // below handles it.
  bool fellThrough = true;
  int i = kNoMatch;
  switch (s.state) {
    case kIdle:
      // A word-initial n is the dental na.
      if (layout == kLayoutTavel && key == 'n' &&
          (prevKey == kVkSpace || prevKey == kVkReturn || prevKey == kVkTab)) {
        // Only in Tavel. The key is rewritten before the new-syllable lookup, so an n after Space,
        // Return or Tab gives the same code as w.
        key = 'w';
      }
      break;
    case kAfterVowel:
      // A modifier key from row 8, pressed after its paired vowel key from row 7, turns the vowel
      // into the code from row 10. The result replaces the last output and the syllable ends.
      if ((i = PairedMatch(rows[8], key, rows[7], prevKey)) != kNoMatch) {
        s.vowelCode = static_cast<std::uint16_t>(Code(rows[10], i));
        emit(static_cast<char>(s.consonantCode), static_cast<char>(s.vowelCode));
        replaceWith(0);
        s.consonantCode = 0;
        s.state = kIdle;
        fellThrough = false;
      }
      break;
    case kOneConsonantKey:
      if ((layout == kLayoutTavel || layout == kLayoutTamil99) && prevKey == '^') {
        // After '^', each listed key types one fixed byte and replaces what '^' typed.
        if (auto byte = FixedByte(".c7890S^", "\xB7\xA9\x91\x92\x93\x94\xA0\x5E", key)) {
          answer.Set({&*byte, 1});
          replaceWith(0);
          s.state = kIdle;
          fellThrough = false;
          break;
        }
      }
      // A second key that pairs with the first gives the code in row 4, and the result replaces
      // the single-key letter. If row 6 holds a tail, a following vowel is built on that tail and
      // erases just the pulli width.
      if ((i = PairedMatch(rows[1], key, rows[0], prevKey)) != kNoMatch) {
        s.state = kTwoConsonantKeys;
        s.consonantCode = static_cast<std::uint16_t>(Code(rows[4], i));
        emit(static_cast<char>(s.consonantCode), defaultVowel);
        replaceWith(0);
        if (Code(rows[6], i) != kFiller) {
          s.consonantCode = static_cast<std::uint16_t>(Code(rows[6], i));
          s.clusterPending = true;
        }
        fellThrough = false;
      } else if ((i = Match(rows[7], key)) != kNoMatch) {
        s.vowelCode = static_cast<std::uint16_t>(Code(rows[9], i));
        emit(static_cast<char>(s.consonantCode), static_cast<char>(s.vowelCode));
        s.state = kAfterVowel;
        if (s.doubledPending) {
          // A doubled consonant wrote the pulli form of the previous letter followed by this one.
          // Erasing a single unit keeps that pulli form and replaces only the last consonant.
          replaceWith(1);
          s.doubledPending = false;
        } else {
          replaceWith(0);
        }
        fellThrough = false;
      }
      break;
    case kTwoConsonantKeys:
      // The third key is checked against row 2, together with the previous key in row 1 and the
      // syllable's first key in row 0. Its code comes from row 5.
      if ((i = TripleMatch(rows[2], key, rows[1], prevKey, rows[0], s.firstKey)) != kNoMatch) {
        s.state = kThreeConsonantKeys;
        replaceWith(0);
        s.consonantCode = static_cast<std::uint16_t>(Code(rows[5], i));
        emit(static_cast<char>(s.consonantCode), defaultVowel);
        if (Code(rows[6], i) != kFiller)
          s.consonantCode = static_cast<std::uint16_t>(Code(rows[6], i));
        fellThrough = false;
      } else if ((i = Match(rows[7], key)) != kNoMatch) {
        s.vowelCode = static_cast<std::uint16_t>(Code(rows[9], i));
        emit(static_cast<char>(s.consonantCode), static_cast<char>(s.vowelCode));
        replaceWith(s.clusterPending ? pulliWidth : 0);
        s.clusterPending = false;
        s.state = kAfterVowel;
        fellThrough = false;
      }
      break;
    case kThreeConsonantKeys:
      if ((i = Match(rows[7], key)) != kNoMatch) {
        s.vowelCode = static_cast<std::uint16_t>(Code(rows[9], i));
        emit(static_cast<char>(s.consonantCode), static_cast<char>(s.vowelCode));
        // After three keys the output always ends in a pulli letter, so a vowel erases exactly
        // pulliWidth units.
        replaceWith(pulliWidth);
        s.state = kAfterVowel;
        fellThrough = false;
      }
      break;
    default:
      break;
  }
  if (!fellThrough) {
    // firstKey survives only while a third key is still possible, so TripleMatch never sees a key
    // from an earlier syllable.
    if (s.state != kTwoConsonantKeys) s.firstKey = '0';
    return answer;
  }

  // A new syllable begins.
  s.clusterPending = false;
  if (layout == kLayoutTamil99 && encoding == kTam) {
    // With Tamil99 and TAM, these shifted keys each type one fixed byte and start no syllable.
    if (auto byte = FixedByte("ASDZXCVB", "\x96\xAD\x97\x73\x74\x75\xD0\xD1", key)) {
      answer.Set({&*byte, 1});
      s.state = kIdle;
      return answer;
    }
  }
  if ((i = Match(rows[0], key)) != kNoMatch) {
    s.consonantCode = static_cast<std::uint16_t>(Code(rows[3], i));
    s.state = kOneConsonantKey;
    answer.Clear();
    // For example, in Tamil99 'h' then 'h' (both code k) replaces the first letter with the pulli
    // k followed by a new k. doubledPending makes sure the third press in a row does not double
    // again.
    if (layout == kLayoutTamil99 && !s.doubledPending) {
      const int previous = Match(rows[0], prevKey);
      if (IsTamil99DoublingPair(prevKey, key) && previous != kNoMatch) {
        answer.Set(Spell(Code(rows[3], previous), 'q', encoding));
        s.doubledPending = true;
        replaceWith(0);
      }
    } else {
      s.doubledPending = false;
    }
    s.firstKey = key;
    s.vowelCode = static_cast<std::uint16_t>(defaultVowel);
    // Without doubling, answer was cleared above, so this is just the new consonant with the
    // default vowel.
    answer.Append(Spell(static_cast<char>(s.consonantCode), defaultVowel, encoding));
    return answer;
  }
  if ((i = Match(rows[7], key)) != kNoMatch) {
    s.state = kAfterVowel;
    s.consonantCode = 0;
    s.firstKey = 0;
    s.vowelCode = static_cast<std::uint16_t>(Code(rows[9], i));
    // A vowel key with no consonant before it reads row 0, the independent vowel.
    answer.Set(Spell('a', static_cast<char>(s.vowelCode), encoding));
    return answer;
  }
  if ((i = Match(rows[11], key)) != kNoMatch) {
    s.state = kIdle;
    // Symbol keys type the single byte at the same position in row 12.
    answer.Set({&rows[12][static_cast<std::size_t>(i)], 1});
    return answer;
  }
  // Any key not in a row is passed through and ends the syllable.
  s.consonantCode = 0;
  s.firstKey = 0;
  s.state = kIdle;
  answer.passThrough = true;
  return answer;
}

// Reads no previous key. The rows are tried in a fixed order and the first match wins, so a key
// found in row 0 is never looked up in the later rows.
ByteEdit Composer::ComposeTypewriter(KeyChar key, int encoding, int layout,
                                     const LayoutTable& table) {
  ComposerState& s = state_;
  const auto& rows = table.rows;
  ByteEdit answer;
  auto emit = [&](char consonant, char vowel) { answer.Set(Spell(consonant, vowel, encoding)); };
  int i = kNoMatch;

  if ((i = Match(rows[0], key)) != kNoMatch) {
    s.consonantCode = static_cast<std::uint16_t>(Code(rows[3], i));
    // A sign held back by the old typewriter is put on this consonant; otherwise the consonant
    // takes a.
    s.vowelCode = s.state == kSignPending ? s.vowelCode : 'a';
    emit(static_cast<char>(s.consonantCode), static_cast<char>(s.vowelCode));
    s.state = kOneConsonantKey;
    return answer;
  }
  if ((i = Match(rows[1], key)) != kNoMatch) {
    s.vowelCode = static_cast<std::uint16_t>(Code(rows[4], i));
    emit('a', static_cast<char>(s.vowelCode));
    s.state = kAfterVowel;
    return answer;
  }
  if ((i = Match(rows[2], key)) != kNoMatch) {
    s.consonantCode = static_cast<std::uint16_t>(Code(rows[5], i));
    // Row 2 keys type a consonant with the vowel from row 6, unless a held-back sign takes its
    // place.
    const char vowel = s.state == kSignPending ? static_cast<char>(s.vowelCode) : Code(rows[6], i);
    emit(static_cast<char>(s.consonantCode), vowel);
    s.state = kOneConsonantKey;
    return answer;
  }
  if ((i = Match(rows[7], key)) != kNoMatch) {
    s.vowelCode = static_cast<std::uint16_t>(Code(rows[9], i));
    // The sign alone: the part of ja-with-the-sign that is not ja. The prefix signs of the
    // first three keys stand first in visual order, the others second.
    const std::string_view withJa = Spell('j', static_cast<char>(s.vowelCode), encoding);
    // For example, with Tavel, ja with the e prefix is 97 F3. A key at position 0..2 takes byte 0,
    // 97, and a later position takes byte 1. A cell that is too short gives nothing.
    const std::size_t unit = i <= 2 ? 0 : 1;
    answer.Set(unit < withJa.size() ? withJa.substr(unit, 1) : std::string_view{});
    s.state = kAfterVowel;
    return answer;
  }
  if ((i = Match(rows[8], key)) != kNoMatch) {
    s.vowelCode = static_cast<std::uint16_t>(Code(rows[10], i));
    if (layout == kLayoutOldTypewriter) {
      // Nothing is typed yet; the next consonant key from row 0 or row 2 will take this vowel.
      s.state = kSignPending;  // the sign waits for its consonant
      return answer;
    }
    // On the New Typewriter, the modifier respells the consonant just typed and replaces one unit.
    // In any other state only the state changes and nothing is typed.
    if (s.state == kOneConsonantKey) {
      emit(static_cast<char>(s.consonantCode), static_cast<char>(s.vowelCode));
      answer.replace = true;
      answer.eraseUnits = 1;
    }
    s.state = kAfterVowel;
    return answer;
  }
  if ((i = Match(rows[11], key)) != kNoMatch) {
    answer.Set({&rows[12][static_cast<std::size_t>(i)], 1});
    s.state = kIdle;
    return answer;
  }
  // An unmatched key is passed through and clears any sign that was held back.
  s.consonantCode = 0;
  s.firstKey = 0;
  s.state = kIdle;
  answer.passThrough = true;
  return answer;
}

}  // namespace tavel::engine
