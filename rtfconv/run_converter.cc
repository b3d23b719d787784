#include "rtfconv/run_converter.h"

#include <array>
#include <cstdint>
#include <vector>

#include "rtfconv/unicode_tamil.h"
#include "tavel/one_byte_tamil.h"
#include "tavel/text.h"

namespace tavel::rtf {
namespace {

// Equal to npos, so table look-ups and string find report a miss the same way.
constexpr size_t kNone = std::string_view::npos;

size_t PositionIn(std::string_view glyph_class, unsigned char c) {
  return glyph_class.find(static_cast<char>(c));
}

// For every byte, its first position in each class of a record (0xFF: not in it), so that
// a byte is classified by table look-ups instead of searching 23 lists.
constexpr uint8_t kAbsent = 0xFF;
using ClassPositions = std::array<std::array<uint8_t, kGlyphClassCount>, 256>;

// Built once, with one table per record from AllEncodingRecords. Each list is scanned from its
// end, so the lowest index is written last and the first occurrence wins; for class "aba", 'a'
// gets 0. A record is matched by address, so any other GlyphRecord object gets nullptr and the
// caller falls back to PositionIn.
const ClassPositions* PositionsOf(const GlyphRecord& record) {
  static const std::vector<ClassPositions> all = [] {
    std::vector<ClassPositions> tables(AllEncodingRecords().size());
    for (size_t r = 0; r < tables.size(); ++r) {
      for (auto& row : tables[r]) row.fill(kAbsent);
      const GlyphRecord& rec = AllEncodingRecords()[r];
      for (size_t cls = 0; cls < kGlyphClassCount; ++cls) {
        const std::string_view list = rec.g[cls];
        for (size_t k = list.size(); k-- > 0;) {
          tables[r][static_cast<unsigned char>(list[k])][cls] = static_cast<uint8_t>(k);
        }
      }
    }
    return tables;
  }();
  const auto records = AllEncodingRecords();
  for (size_t r = 0; r < records.size(); ++r) {
    if (&records[r] == &record) return &all[r];
  }
  return nullptr;
}

// A marker is a one-byte class; an empty class never matches.
bool IsMarker(std::string_view glyph_class, int c) {
  // Peek's -1 at the end of a run never matches, since c must be non-negative.
  return glyph_class.size() == 1 && c >= 0 && static_cast<unsigned char>(glyph_class[0]) == c;
}

const GlyphRecord& Tscii17Record() {
  // The record is looked up on the first call and the pointer is kept for every later call.
  static const GlyphRecord* record = *FindEncodingRecord(kTscii17Tag);
  return *record;
}

// Reads a run with one byte of look-ahead and room for one byte that a source
// pre-mapping puts in front of the rest.
class RunCursor {
 public:
  // An injected byte is served before the rest of the run by Take and Peek alike. There is one
  // slot, so a second Inject before a Take replaces the first. Take must not be called when AtEnd.
  explicit RunCursor(std::string_view run) : run_(run) {}
  bool AtEnd() const { return injected_ < 0 && pos_ >= run_.size(); }
  unsigned char Take() {
    if (injected_ >= 0) {
      const int c = injected_;
      injected_ = -1;
      return static_cast<unsigned char>(c);
    }
    return static_cast<unsigned char>(run_[pos_++]);
  }
  int Peek() const {
    if (injected_ >= 0) return injected_;
    return pos_ < run_.size() ? static_cast<unsigned char>(run_[pos_]) : -1;
  }
  void Skip() { (void)Take(); }
  void Inject(unsigned char c) { injected_ = c; }

 private:
  std::string_view run_;
  size_t pos_ = 0;
  int injected_ = -1;
};

}  // namespace

void AppendConvertedRun(std::string_view run, const GlyphRecord& source,
                        const GlyphRecord& target, std::string& out) {
  // The rules below run in a fixed order: pre-mapping, the au mark after the e sign, dead
  // consonants, u and uu ligatures, u and uu forms, the o and au vowels, i and ii ligatures,
  // consonants, other letters, punctuation, then pass-through. A byte listed in several classes is
  // handled by the first rule that claims it.
  const auto& S = source.g;
  const auto& T = target.g;
  const bool from_thunaivan = source.tag == "THUN";
  const bool from_tharagai = source.tag == "THAR";
  const bool to_precomposed_uu = target.tag == "TS17" || target.tag == "TAB1";

  const ClassPositions* positions = PositionsOf(source);
  // Uses the precomputed table when the source is a registered record, otherwise a linear search
  // of the class.
  auto position = [&](GlyphClass cls, unsigned char c) -> size_t {
    if (positions == nullptr) return PositionIn(S[cls], c);
    const uint8_t k = (*positions)[c][cls];
    return k == kAbsent ? kNone : k;
  };

  // The e sign and then a consonant were just read: a following au length mark makes the
  // au letter, even where the mark is also a consonant's glyph.
  enum class AfterESign : uint8_t { kNo, kSign, kSignAndConsonant };
  AfterESign after_e = AfterESign::kNo;

  RunCursor cursor(run);
  while (!cursor.AtEnd()) {
    unsigned char c = cursor.Take();
    // The byte before pre-mapping, so every fallback copies what the source really held.
    const unsigned char as_read = c;
    const AfterESign before = after_e;
    // The state lasts one byte: each byte either re-establishes it or it is lost.
    after_e = AfterESign::kNo;

    // Emits T.cls[k] (and a suffix class) when the target has that position; a target
    // class shorter than the source's keeps the byte as it was rather than inventing one.
    auto emit_at = [&](GlyphClass cls, size_t k, std::string_view suffix = {}) {
      if (k < T[cls].size()) {
        out.push_back(T[cls][k]);
        out.append(suffix);
      } else {
        out.push_back(static_cast<char>(as_read));
      }
    };
    // A letter the target may lack as one glyph: then its base glyph followed by the mark.
    auto emit_joined_at = [&](GlyphClass joined, size_t k, GlyphClass base, GlyphClass mark) {
      if (!T[joined].empty()) {
        emit_at(joined, k);
      } else {
        emit_at(base, k, T[mark]);
      }
    };
    // A u or uu letter at position k of a u-form or ligature class: the target's glyph, or
    // where it has none, its consonant followed by the stand-alone vowel sign.
    auto emit_u_letter = [&](GlyphClass cls, size_t k, bool uu, std::string_view suffix = {}) {
      if (k < T[cls].size()) {
        out.push_back(T[cls][k]);
        out.append(suffix);
        return;
      }
      const bool form = cls == kUForms || cls == kUuForms;
      // The u-form or ligature position is mapped to a consonant index. Any index outside the
      // mapping lists or the target's classes falls back to the original byte.
      const size_t consonant = form ? (k < kUFormConsonants.size() ? kUFormConsonants[k] : kNone)
                                    : (k < kULigatureConsonants.size() ? kULigatureConsonants[k] : kNone);
      const size_t sign = uu ? kOtherUuSign : kOtherUSign;
      if (consonant < T[kConsonants].size() && sign < T[kOtherLetters].size()) {
        out.push_back(T[kConsonants][consonant]);
        out.push_back(T[kOtherLetters][sign]);
      } else {
        out.push_back(static_cast<char>(as_read));
      }
    };

    if (from_thunaivan) {
      switch (c) {
        // These bytes are split in two: the first half replaces c now, and the injected half is
        // read as the next byte of the loop.
        case 0xF1: c = 0xEE; cursor.Inject(0x8B); break;
        case 0xF7: c = 0xF4; cursor.Inject(0x8B); break;
        case 0xFD: c = 0xFA; cursor.Inject(0x8B); break;
        case 0xEB: c = 0xE8; cursor.Inject(0x8B); break;
        case 0xF2: c = 0xEE; cursor.Inject(0x8C); break;
        case 0xF8: c = 0xF4; cursor.Inject(0x8C); break;
        case 0xFE: c = 0xFA; cursor.Inject(0x8C); break;
        case 0xEC: c = 0xE8; cursor.Inject(0x8C); break;
        default: break;
      }
    } else if (from_tharagai) {
      // A letter followed by ':' becomes one byte and the colon is dropped.
      if (cursor.Peek() == ':' && (c == 'K' || c == 'U' || c == 'G')) {
        cursor.Skip();
        c = c == 'K' ? 0xAC : c == 'U' ? 0xAA : 0xAB;
      } else if (c == '&') {
        c = ':';
      }
    }
    // Read after pre-mapping, so it may be the byte that was just injected.
    const int n = cursor.Peek();
    size_t k;

    // Example: e sign, then a consonant, then the au mark. The mark is emitted as the target's au
    // length mark even if it is also a consonant glyph.
    if (before == AfterESign::kSignAndConsonant && IsMarker(S[kAuLengthMark], c) &&
        !T[kAuLengthMark].empty()) {
      out.append(T[kAuLengthMark]);
      continue;
    }

    // The u and uu ligatures: a source that writes the vowel sign after the consonant has
    // its ligature taken from base + sign; a source without the sign holds the ligatures.
    auto ligature = [&](GlyphClass sign, GlyphClass bases, GlyphClass ligatures) {
      // Returns false to let later rules take the byte. It sets the shared k as it tests.
      const bool uu = ligatures == kUuLigatures;
      if (S[sign].empty()) {
        if ((k = position(ligatures, c)) == kNone) return false;
        emit_u_letter(ligatures, k, uu);
        return true;
      }
      if ((k = position(bases, c)) == kNone) return false;
      if (IsMarker(S[sign], n)) {
        cursor.Skip();
        emit_u_letter(ligatures, k, uu);
        return true;
      }
      // A base that is also a consonant is left to the consonant rule, so a pulli after it and the
      // e-sign state still apply.
      if (position(kConsonants, c) != kNone) return false;  // the consonant rule takes it
      emit_at(bases, k);
      return true;
    };

    if ((k = position(kDeadConsonants, c)) != kNone) {
      emit_joined_at(kDeadConsonants, k, kConsonants, kPulliSign);
      continue;
    }
    // The u rule is tried before the uu rule, so a byte in both kinds of class is read as u.
    if (ligature(kUSign, kUBases, kULigatures) || ligature(kUuSign, kUuBases, kUuLigatures)) {
      continue;
    }
    // A uu-form: the target's glyph, else its u-form with the lengthening mark.
    auto emit_uu_form = [&](size_t at) {
      if (!T[kUuForms].empty()) {
        emit_u_letter(kUuForms, at, true);
      } else if (at < T[kUForms].size()) {
        emit_u_letter(kUForms, at, true, T[kLengthMark]);
      } else {
        emit_u_letter(kUForms, at, true);
      }
    };
    // A source without a length mark has single-byte uu forms. One with the mark writes uu as a
    // u-form followed by the mark, which is consumed here.
    if (S[kLengthMark].empty()) {
      if ((k = position(kUForms, c)) != kNone) {
        emit_u_letter(kUForms, k, false);
        continue;
      }
      if ((k = position(kUuForms, c)) != kNone) {
        emit_uu_form(k);
        continue;
      }
    } else if ((k = position(kUForms, c)) != kNone) {
      if (!IsMarker(S[kLengthMark], n)) {
        emit_u_letter(kUForms, k, false);
      } else {
        cursor.Skip();
        // These targets take the uu glyph at the same position directly, falling back as
        // emit_u_letter does.
        if (to_precomposed_uu) {
          emit_u_letter(kUuForms, k, true);
        } else {
          emit_uu_form(k);
        }
      }
      continue;
    }
    if (IsMarker(S[kVowelO], c)) {
      // The o vowel and a following au mark merge into the au vowel only for the TSCII 1.7 target.
      // Otherwise the mark is left for the next pass of the loop.
      if (target.tag == kTscii17Tag && IsMarker(S[kAuLengthMark], n)) {
        cursor.Skip();
        out.append(T[kVowelAu]);
      } else {
        out.append(T[kVowelO]);
      }
      continue;
    }
    if (IsMarker(S[kVowelAu], c)) {
      if (!T[kVowelAu].empty()) {
        out.append(T[kVowelAu]);
      } else {
        // A target without an au vowel gets the o vowel followed by its au length mark.
        out.append(T[kVowelO]);
        out.append(T[kAuLengthMark]);
      }
      continue;
    }
    if ((k = position(kILigatures, c)) != kNone) {
      // A ligature's position is used as a consonant index, and the target's i sign is appended
      // after the consonant.
      emit_at(kConsonants, k, T[kISign]);
      continue;
    }
    if ((k = position(kIiLigatures, c)) != kNone) {
      emit_at(kConsonants, k, T[kIiSign]);
      continue;
    }
    if ((k = position(kConsonants, c)) != kNone) {
      // A consonant followed by the pulli becomes a dead consonant and the pulli is consumed.
      if (IsMarker(S[kPulliSign], n)) {
        cursor.Skip();
        emit_joined_at(kDeadConsonants, k, kConsonants, kPulliSign);
      } else {
        emit_at(kConsonants, k);
        if (before == AfterESign::kSign) after_e = AfterESign::kSignAndConsonant;
      }
      continue;
    }
    if ((k = position(kOtherLetters, c)) != kNone) {
      emit_at(kOtherLetters, k);
      // Arms the au-mark rule: a consonant on the next byte moves the state on.
      if (k == kOtherESign) after_e = AfterESign::kSign;
      continue;
    }
    if ((k = position(kPunctuation, c)) != kNone) {
      emit_at(kPunctuation, k);
      continue;
    }
    if (from_tharagai && c == '>') {
      out.push_back(',');
    } else if (from_tharagai && c == 'A') {
      out.push_back('_');
    } else {
      // Copies the byte after pre-mapping, unlike the class fallbacks, which copy as_read.
      out.push_back(static_cast<char>(c));
    }
  }
}

namespace {

enum class TsciiKind : uint8_t { kOther, kConsonant, kKssa, kULigature, kUuLigature, kDead,
                                 kPrefix, kSign, kSingle, kSequence };

struct TsciiEntry {
  TsciiKind kind = TsciiKind::kOther;
  char16_t letter = 0;  // the consonant, vowel, digit or sign
};

constexpr char16_t kKa = 0x0B95, kSsa = 0x0BB7, kPulli = 0x0BCD, kSignU = 0x0BC1,
                   kSignUu = 0x0BC2;

// Evaluated at compile time. The consonant, dead and ligature arrays run parallel to letters, so
// index i names the same consonant in each. Bytes listed nowhere stay kOther with letter 0.
constexpr std::array<TsciiEntry, 256> BuildTsciiTable() {
  std::array<TsciiEntry, 256> t{};
  // Consonants in the order of the ligature lists below.
  constexpr char16_t letters[] = {0x0B95, 0x0B9A, 0x0B9F, 0x0BA4, 0x0BAA, 0x0BB1, 0x0BAF,
                                  0x0BB0, 0x0BB2, 0x0BB5, 0x0BB4, 0x0BB3, 0x0B99, 0x0B9E,
                                  0x0BA3, 0x0BA8, 0x0BAE, 0x0BA9, 0x0B9C, 0x0BB7, 0x0BB8,
                                  0x0BB9};
  constexpr unsigned char consonants[] = {0xB8, 0xBA, 0xBC, 0xBE, 0xC0, 0xC8, 0xC2, 0xC3,
                                          0xC4, 0xC5, 0xC6, 0xC7, 0xB9, 0xBB, 0xBD, 0xBF,
                                          0xC1, 0xC9, 0x83, 0x84, 0x85, 0x86};
  constexpr unsigned char dead[] = {0xEC, 0xEE, 0xF0, 0xF2, 0xF4, 0xFC, 0xF6, 0xF7,
                                    0xF8, 0xF9, 0xFA, 0xFB, 0xED, 0xEF, 0xF1, 0xF3,
                                    0xF5, 0xFD, 0x88, 0x89, 0x8A, 0x8B};
  // u- and uu-ligatures exist for the first 18 consonants.
  constexpr unsigned char u_ligatures[] = {0xCC, 0xCD, 0xCE, 0xD0, 0xD2, 0xDA, 0xD4, 0xD5, 0xD6,
                                           0xD7, 0xD8, 0xD9, 0x99, 0x9A, 0xCF, 0xD1, 0xD3, 0xDB};
  constexpr unsigned char uu_ligatures[] = {0xDC, 0xDD, 0xDE, 0xE0, 0xE2, 0xEA, 0xE4, 0xE5, 0xE6,
                                            0xE7, 0xE8, 0xE9, 0x9B, 0x9C, 0xDF, 0xE1, 0xE3, 0xEB};
  // 22 consonants and 22 dead forms; the ligature arrays have 18, so the last four consonants have
  // no ligature entries.
  for (size_t i = 0; i < std::size(consonants); ++i) {
    t[consonants[i]] = {TsciiKind::kConsonant, letters[i]};
    t[dead[i]] = {TsciiKind::kDead, letters[i]};
  }
  for (size_t i = 0; i < std::size(u_ligatures); ++i) {
    t[u_ligatures[i]] = {TsciiKind::kULigature, letters[i]};
    t[uu_ligatures[i]] = {TsciiKind::kUuLigature, letters[i]};
  }
  // The one kKssa byte is stored with kKa and expanded into three code points by the converter.
  t[0x87] = {TsciiKind::kKssa, kKa};
  constexpr unsigned char vowels[] = {0xAB, 0xAC, 0xFE, 0xAE, 0xAF, 0xB0, 0xB1,
                                      0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7};
  constexpr char16_t vowel_letters[] = {0x0B85, 0x0B86, 0x0B87, 0x0B88, 0x0B89, 0x0B8A, 0x0B8E,
                                        0x0B8F, 0x0B90, 0x0B92, 0x0B93, 0x0B94, 0x0B83};
  for (size_t i = 0; i < std::size(vowels); ++i) t[vowels[i]] = {TsciiKind::kSingle, vowel_letters[i]};
  constexpr unsigned char numbers[] = {0x80, 0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x95,
                                       0x96, 0x97, 0x98, 0x9D, 0x9E, 0x9F};
  for (size_t i = 0; i < std::size(numbers); ++i) {
    // Consecutive code points from 0x0BE6; example: 0x8D is the third entry, so it maps to 0x0BE8.
    t[numbers[i]] = {TsciiKind::kSingle, static_cast<char16_t>(0x0BE6 + i)};
  }
  // Vowel signs that follow their consonant; standing alone they are written as the sign.
  constexpr char16_t signs[] = {0x0BBE, 0x0BBF, 0x0BC0, 0x0BC1, 0x0BC2};
  // Bytes 0xA1 to 0xA5 are the only signs the converter attaches after a consonant.
  for (int i = 0; i < 5; ++i) t[0xA1 + i] = {TsciiKind::kSign, signs[i]};
  t[0xAA] = {TsciiKind::kSign, 0x0BD7};
  t[0xA6] = {TsciiKind::kPrefix, 0x0BC6};
  t[0xA7] = {TsciiKind::kPrefix, 0x0BC7};
  t[0xA8] = {TsciiKind::kPrefix, 0x0BC8};
  // Letter 0 here; the converter expands these bytes to fixed multi-code-point sequences.
  for (unsigned char b : {0xCA, 0xCB, 0x8C, 0x82}) t[b] = {TsciiKind::kSequence, 0};
  return t;
}

constexpr std::array<TsciiEntry, 256> kTscii = BuildTsciiTable();

void AppendEscape(char16_t ch, std::string& out) {
  char buffer[16];
  int len = 0;
  unsigned value = ch;
  char digits[8];
  int nd = 0;
  do {
    digits[nd++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  buffer[len++] = '\\';
  buffer[len++] = 'u';
  while (nd > 0) buffer[len++] = digits[--nd];
  buffer[len++] = '?';
  out.append(buffer, static_cast<size_t>(len));
}

}  // namespace

void AppendRtfText(std::string_view bytes, std::string& out) {
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // Bytes below 0x20 or from 0x80 up become \'hh in lower case; example: 0xB8 becomes "\'b8".
    if (b >= 0x80 || b < 0x20) {
      out += "\\'";
      AppendHexByte(out, b, HexLetters::kLower);
    } else if (ch == '\\' || ch == '{' || ch == '}') {
      out.push_back('\\');
      out.push_back(ch);
    } else {
      out.push_back(ch);
    }
  }
}

// TSCII writes a prefix sign before its consonant but Unicode writes it after, so the converter
// emits the consonant first and the sign second. At most one following sign from 0xA1 to 0xA5 is
// attached.
void AppendTsciiAsUnicodeEscapes(std::string_view tscii, std::string& out) {
  auto byte_at = [&](size_t i) -> int {
    return i < tscii.size() ? static_cast<unsigned char>(tscii[i]) : -1;
  };
  auto is_consonant = [](int b) {
    return b >= 0 && (kTscii[b].kind == TsciiKind::kConsonant || kTscii[b].kind == TsciiKind::kKssa);
  };
  size_t i = 0;
  while (i < tscii.size()) {
    const auto b = static_cast<unsigned char>(tscii[i]);
    const TsciiEntry& entry = kTscii[b];
    char16_t prefix_sign = 0;
    size_t consonant_at = i;
    if (entry.kind == TsciiKind::kPrefix) {
      // byte_at returns -1 past the end, so a prefix at the end of the text also takes this path.
      if (!is_consonant(byte_at(i + 1))) {
        // A sign with no consonant after it is kept as the sign rather than lost.
        AppendEscape(entry.letter, out);
        ++i;
        continue;
      }
      consonant_at = i + 1;
      prefix_sign = entry.letter;
      const int after = byte_at(i + 2);
      // Certain prefix and following-sign pairs combine into one code point, and the following
      // byte is then skipped.
      if (b == 0xA6 && after == 0xA1) prefix_sign = 0x0BCA;
      if (b == 0xA6 && after == 0xAA) prefix_sign = 0x0BCC;
      if (b == 0xA7 && after == 0xA1) prefix_sign = 0x0BCB;
    }
    const auto c = static_cast<unsigned char>(tscii[consonant_at]);
    const TsciiEntry& letter = kTscii[c];
    switch (letter.kind) {
      case TsciiKind::kConsonant:
      case TsciiKind::kKssa: {
        if (letter.kind == TsciiKind::kKssa) {
          AppendEscape(kKa, out);
          AppendEscape(kPulli, out);
          AppendEscape(kSsa, out);
        } else {
          AppendEscape(letter.letter, out);
        }
        // Resumes after the consonant, or after the merged sign when one was combined.
        i = consonant_at + 1;
        if (prefix_sign != 0) {
          AppendEscape(prefix_sign, out);
          if (prefix_sign == 0x0BCA || prefix_sign == 0x0BCB || prefix_sign == 0x0BCC) ++i;
        }
        const int next = byte_at(i);
        if (next >= 0xA1 && next <= 0xA5) {
          AppendEscape(kTscii[next].letter, out);
          ++i;
        }
        continue;
      }
      case TsciiKind::kULigature:
        AppendEscape(letter.letter, out);
        AppendEscape(kSignU, out);
        break;
      case TsciiKind::kUuLigature:
        AppendEscape(letter.letter, out);
        AppendEscape(kSignUu, out);
        break;
      case TsciiKind::kDead:
        AppendEscape(letter.letter, out);
        AppendEscape(kPulli, out);
        break;
      case TsciiKind::kSingle:
      case TsciiKind::kSign:
        AppendEscape(letter.letter, out);
        break;
      case TsciiKind::kSequence: {
        static constexpr char16_t kTi[] = {0x0B9F, 0x0BBF};
        static constexpr char16_t kTii[] = {0x0B9F, 0x0BC0};
        static constexpr char16_t kKssaDead[] = {0x0B95, 0x0BCD, 0x0BB7, 0x0BCD};
        static constexpr char16_t kSri[] = {0x0BB8, 0x0BCD, 0x0BB0, 0x0BC0};
        std::basic_string_view<char16_t> seq = c == 0xCA   ? std::basic_string_view<char16_t>(kTi, 2)
                                               : c == 0xCB ? std::basic_string_view<char16_t>(kTii, 2)
                                               : c == 0x8C ? std::basic_string_view<char16_t>(kKssaDead, 4)
                                                           : std::basic_string_view<char16_t>(kSri, 4);
        for (char16_t ch : seq) AppendEscape(ch, out);
        break;
      }
      case TsciiKind::kPrefix:
      case TsciiKind::kOther:
        // Bytes with no Tamil meaning are written as ordinary RTF text, escaped where needed.
        AppendRtfText(tscii.substr(consonant_at, 1), out);
        break;
    }
    i = consonant_at + 1;
  }
}

std::string TsciiToUnicodeEscapes(std::string_view tscii) {
  std::string out;
  AppendTsciiAsUnicodeEscapes(tscii, out);
  return out;
}

Result<std::string> ConvertRun(std::string_view run, std::string_view source_tag,
                               std::string_view target_tag) {
  // A lookup error for either tag is returned unchanged, before any output is made.
  auto source = FindEncodingRecord(source_tag);
  if (!source) return source.error();
  auto target = FindEncodingRecord(target_tag);
  if (!target) return target.error();
  std::string out;
  if (target_tag == kUnicodeTag) {
    std::string tscii;
    // Unicode output goes through TSCII 1.7, the form that AppendTsciiAsUnicodeEscapes reads.
    AppendConvertedRun(run, **source, Tscii17Record(), tscii);
    AppendTsciiAsUnicodeEscapes(tscii, out);
  } else {
    AppendConvertedRun(run, **source, **target, out);
  }
  return out;
}

RunConverter::RunConverter(const GlyphRecord* source, const GlyphRecord* target) {
  Reset(source, target);
}

void RunConverter::Reset(const GlyphRecord* source, const GlyphRecord* target) {
  // Unicode on either side is replaced by the TSCII 1.7 record, and flags remember which side it
  // was. Null records are kept, and AppendAsRtf then passes text through.
  unicode_ = target != nullptr && target->tag == kUnicodeTag;
  unicodeSource_ = source != nullptr && source->tag == kUnicodeTag;
  source_ = unicodeSource_ ? &Tscii17Record() : source;
  target_ = unicode_ ? &Tscii17Record() : target;
}

void RunConverter::AppendEightBitAsRtf(std::string_view bytes, std::string& out) {
  // Reused across calls to avoid reallocating. Both records must be non-null here.
  scratch_.clear();
  AppendConvertedRun(bytes, *source_, *target_, scratch_);
  if (unicode_) {
    AppendTsciiAsUnicodeEscapes(scratch_, out);
  } else {
    AppendRtfText(scratch_, out);
  }
}

void RunConverter::AppendUnicodeAsRtf(std::string_view one_byte, std::string& out) {
  if (unicode_) {
    // Unicode to Unicode needs no glyph mapping, only escapes.
    AppendOneByteTamilAsRtf(one_byte, out);
    return;
  }
  // Letters the tables spell are gathered into TSCII and converted together, so that a
  // prefix sign and its consonant reach the target's rules side by side.
  tscii_.clear();
  size_t i = 0;
  while (i < one_byte.size()) {
    const TsciiLetter letter = LongestTsciiLetter(one_byte.substr(i));
    if (letter.taken > 0) {
      tscii_.append(letter.tscii);
      i += letter.taken;
      continue;
    }
    const auto b = static_cast<unsigned char>(one_byte[i]);
    // ASCII stays in the batch. Any other byte the tables do not spell flushes the batch first, so
    // output order is kept, and is then escaped on its own.
    if (b < 0x80) {
      tscii_.push_back(static_cast<char>(b));
    } else {
      AppendEightBitAsRtf(tscii_, out);
      tscii_.clear();
      AppendOneByteTamilAsRtf(one_byte.substr(i, 1), out);
    }
    ++i;
  }
  // Flushes the last batch; an empty batch adds nothing.
  AppendEightBitAsRtf(tscii_, out);
}

void RunConverter::AppendAsRtf(std::string_view run, std::string& out) {
  if (source_ == nullptr || target_ == nullptr) {
    AppendRtfText(run, out);
  } else if (unicodeSource_) {
    AppendUnicodeAsRtf(run, out);
  } else {
    AppendEightBitAsRtf(run, out);
  }
}

void AppendOneByteTamilAsRtf(std::string_view one_byte, std::string& out) {
  for (size_t i = 0; i < one_byte.size(); ++i) {
    const auto b = static_cast<unsigned char>(one_byte[i]);
    if (b < 0x80) {
      AppendRtfText(one_byte.substr(i, 1), out);
    } else {
      AppendEscape(UnicodeFromOneByteTamil(b), out);
    }
  }
}

}  // namespace tavel::rtf
