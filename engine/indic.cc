/*
 * Turns each key press into an edit of Indic block offsets for the Unicode encodings, driven by
 * IndicState. A key either extends the current vowel, vowel sign or consonant, replacing what the
 * previous key inserted, or it starts a new letter. Multi-key letters are found through the row
 * functions of layout_row.h: the match is the position where one key row holds the new key and the
 * row before it holds prevKey, and three-key vowels also check firstVowelKey against the first
 * row. IndicCodeValid checks the offsets against the per-script mask, and a key that matches
 * nothing resets the state and passes through.
 */
#include "engine/indic.h"

#include <array>
#include <string_view>

#include "engine/charset.h"
#include "engine/layout_row.h"

namespace tavel::engine {
namespace {

constexpr int kNone = -1;  // no code for this key in this script

// clang-format off
// Vowel table: keys 1..3, then the independent vowel and the vowel sign after each key.
constexpr std::string_view kVowelKey1 = "aiuHH^^AeAOoAxA";
constexpr std::string_view kVowelKey2 = "aiuRRllEeYEoW*U";
// Row 3 holds a key only where a three-key vowel exists; the '*' filler elsewhere never matches.
constexpr std::string_view kVowelKey3 = "***iIiI*******M";
// Entries 0, 1 and 2 give the code after the first, second and third key; kNone marks a key count
// that forms no letter in that column.
struct VowelCodes {
  int vowel[3];
  int sign[3];
};
constexpr VowelCodes kIndicVowels[] = {
    {{0x05, 0x06, kNone}, {kNone, 0x3E, kNone}},
    {{0x07, 0x08, kNone}, {0x3F, 0x40, kNone}},
    {{0x09, 0x0A, kNone}, {0x41, 0x42, kNone}},
    {{0x0B, 0x0B, 0x0B}, {0x43, 0x43, 0x43}},
    {{0x60, 0x60, 0x60}, {0x44, 0x44, 0x44}},
    {{0x0C, 0x0C, 0x0C}, {0x62, 0x62, 0x62}},
    {{0x61, 0x61, 0x61}, {0x63, 0x63, 0x63}},
    {{0x0D, 0x0D, kNone}, {0x45, 0x45, kNone}},
    {{0x0E, 0x0F, kNone}, {0x46, 0x47, kNone}},
    {{0x10, 0x10, kNone}, {0x48, 0x48, kNone}},
    {{0x11, 0x11, kNone}, {0x49, 0x49, kNone}},
    {{0x12, 0x13, kNone}, {0x4A, 0x4B, kNone}},
    {{0x14, 0x14, kNone}, {0x4C, 0x4C, kNone}},
    {{0x4D, kNone, kNone}, {0x4D, kNone, kNone}},
    {{0x50, 0x50, 0x50}, {0x50, 0x50, 0x50}},
};
// Keeps every key row as long as the code table, so any position found in a row also indexes
// kIndicVowels.
static_assert(kVowelKey1.size() == std::size(kIndicVowels) && kVowelKey2.size() == kVowelKey1.size() &&
              kVowelKey3.size() == kVowelKey1.size());

// Consonant table: positions below kFirstSign are consonants, the rest digits and signs.
constexpr std::string_view kConsonantKey1 =
    "kkggNccjjNTTDDNttddnnppbbmyrRlLzvsSshqqGzRRfY0123456789....M:_";
constexpr std::string_view kConsonantKey2 =
    "*h*hg*h*hj*h*h**h*h*=*h*h***R**h**hh**h***h************,a.M***";
// Position 45 is the digit 0 in kConsonantKey1; from there on a letter never takes a virama and
// sets lastClass to 2.
constexpr int kFirstSign = 45;
// code1 is typed by the kConsonantKey1 key alone, code2 when the kConsonantKey2 key follows it:
// for "k" then "h", position 1 matches both rows, giving 0x15 and then 0x16.
struct ConsonantCodes {
  int code1;
  int code2;
};
constexpr ConsonantCodes kIndicConsonants[] = {
    {0x15, kNone}, {0x15, 0x16}, {0x17, kNone}, {0x17, 0x18}, {0x23, 0x19}, {0x1A, kNone},
    {0x1A, 0x1B},  {0x1C, kNone}, {0x1C, 0x1D}, {0x1E, 0x1E}, {0x1F, kNone}, {0x20, 0x20},
    {0x21, kNone}, {0x22, 0x22},  {0x23, kNone}, {0x24, kNone}, {0x25, 0x25}, {0x26, kNone},
    {0x27, 0x27},  {0x28, kNone}, {0x29, 0x29},  {0x2A, kNone}, {0x2B, 0x2B}, {0x2C, kNone},
    {0x2D, 0x2D},  {0x2E, kNone}, {0x2F, kNone}, {0x30, kNone}, {0x5C, 0x31}, {0x32, kNone},
    {0x33, kNone}, {0x5B, 0x34},  {0x35, kNone}, {0x38, kNone}, {0x37, 0x37}, {0x36, 0x36},
    {0x39, kNone}, {0x58, kNone}, {0x59, 0x59},  {0x5A, kNone}, {0x5B, kNone}, {0x5C, kNone},
    {0x5D, 0x5D},  {0x5E, kNone}, {0x5F, kNone},
    // digits 0..9
    {0x66, kNone}, {0x67, kNone}, {0x68, kNone}, {0x69, kNone}, {0x6A, kNone}, {0x6B, kNone},
    {0x6C, kNone}, {0x6D, kNone}, {0x6E, kNone}, {0x6F, kNone},
    // . with , a . M, then M : _
    {0x64, 0x3C}, {0x64, 0x3D}, {0x64, 0x65}, {0x64, 0x01}, {0x02, kNone}, {0x03, kNone},
    {0x70, kNone},
};
static_assert(kConsonantKey1.size() == 62 && kConsonantKey2.size() == 62 &&
              std::size(kIndicConsonants) == 62);

// Which block offsets each script has, encodings 6..12.
constexpr std::string_view kScriptMasks[] = {
    "00110111111000111011110001101011000110001110001111111101110000111110001110111100000000010000000000000011111111111111111111100000",
    "01111111111111111111111111111111111111111111111111111111110011111111111111111100111110001111111111111111111111111000000000000000",
    "01110111111110111011111111111111111111111011111111110111110000111111101110111100000001100000000011000011111111110000000000000000",
    "00110111111110111011111111111111111111111011111111111111110000111111001110111100000000010000000011000011111111110000000000000000",
    "01110111111110011001111111111111111111111011111110100011110011111111100110011100000000010000110111110011111111111111111111100000",
    "01110111111111011101111111111111111111111011111110110111110011111111110111011100100000000000000011110011111111110100000000000000",
    "01110111111000011001111111111111111111111011111110110110110010111110000110011100000000000111101000000011111111111111100000000000",
};
// All masks must be 128 long, so IndicCodeValid's index of 0..127 stays inside the string.
static_assert([] {
  for (auto mask : kScriptMasks)
    if (mask.size() != 128) return false;
  return true;
}());

// clang-format on
}  // namespace

// Rejects encodings outside kUnicodeTamil..kUnicodeGurmukhi and codes outside 0..127 before
// indexing, then reads the script's mask character at the code's position.
bool IndicCodeValid(int encoding, int code) {
  if (encoding < kUnicodeTamil || encoding > kUnicodeGurmukhi || code < 0 || code >= 128)
    return false;
  return kScriptMasks[encoding - kUnicodeTamil][static_cast<std::size_t>(code)] == '1';
}

ByteEdit IndicCompose(IndicState& s, std::uint16_t key, std::uint16_t prevKey, int encoding) {
  ByteEdit answer;
  // '*' is the table filler and could only give false matches, so, like a non-Unicode encoding, it
  // ends any letter in progress and is passed on.
  if (key == kFiller || !IsUnicodeEncoding(encoding)) {
    s.firstConsonantKey = 0;
    s.indicState = 1;
    s.lastClass = 0;
    answer.passThrough = true;
    return answer;
  }
  // Writes the offset only when the script has it; otherwise the answer stays empty and false is
  // returned.
  auto setCode = [&](int code) {
    if (!IndicCodeValid(encoding, code)) return false;
    const char byte = static_cast<char>(code);
    answer.Set({&byte, 1});
    return true;
  };

  // The vowel-sign branch after a consonant; false when the key is no vowel.
  auto vowelSign = [&]() {
    const int i = RowFind(kVowelKey1, key);
    if (i == kNoMatch) return false;
    if (key != 'a') setCode(kIndicVowels[i].sign[0]);  // "a" is the inherent vowel: nothing
    s.indicState = 5;
    // A three-key sign (HRI, ^li) is matched against its own first key, not against the
    // first key of whatever independent vowel was typed before.
    s.firstVowelKey = key;
    return true;
  };

  switch (s.indicState) {
    case 2:
    case 5: {
      // Second key of a vowel: "a" then "a" finds position 0, because row 2 holds "a" and row 1
      // holds prevKey "a". This writes vowel[1] after an independent vowel, or sign[1] after a
      // consonant.
      const int i = RowPairedFind(kVowelKey2, key, kVowelKey1, prevKey);
      if (i == kNoMatch) {
        // No second-key match ends the syllable, so lastClass 2 keeps a following consonant from
        // getting a virama; the key is then tried as a new letter below.
        s.lastClass = 2;
        break;
      }
      const bool sign = s.indicState == 5;
      setCode(sign ? kIndicVowels[i].sign[1] : kIndicVowels[i].vowel[1]);
      s.indicState = sign ? 6 : 3;
      // After a consonant the first "a" printed nothing, so there is nothing to erase.
      answer.replace = answer.size > 0 && !(key == 'a' && s.indicState == 6);
      return answer;
    }
    case 3:
    case 6: {
      // The first key comes from firstVowelKey, not from key history; a firstVowelKey of 0 lets
      // row 1 hold anything.
      const int i = RowTripleFind(kVowelKey3, key, kVowelKey2, prevKey, kVowelKey1, s.firstVowelKey);
      if (i == kNoMatch) {
        s.lastClass = 2;
        break;
      }
      const bool sign = s.indicState == 6;
      setCode(sign ? kIndicVowels[i].sign[2] : kIndicVowels[i].vowel[2]);
      s.indicState = sign ? 7 : 4;
      answer.replace = answer.size > 0;
      s.lastClass = 2;
      return answer;
    }
    case 8: {
      // First try a two-key consonant; replace erases the one-key letter only when code2 exists in
      // the script.
      const int i = RowPairedFind(kConsonantKey2, key, kConsonantKey1, prevKey);
      if (i != kNoMatch) {
        answer.replace = setCode(kIndicConsonants[i].code2);
        s.indicState = 9;
        return answer;
      }
      // Otherwise the key may be a vowel sign on the consonant just typed.
      if (vowelSign()) return answer;
      break;
    }
    // A completed two-key consonant can only take a vowel sign.
    case 9:
    case 10:
      if (vowelSign()) return answer;
      break;
    default:
      break;
  }

  // A new letter.
  if (const int i = RowFind(kConsonantKey1, key); i != kNoMatch) {
    const bool consonant = i < kFirstSign;
    if (IndicCodeValid(encoding, kIndicConsonants[i].code1)) {
      if (s.lastClass == 1 && consonant) answer.Append({&kViramaMarker, 1});
      const char byte = static_cast<char>(kIndicConsonants[i].code1);
      answer.Append({&byte, 1});
    }
    s.indicState = 8;
    s.lastClass = consonant ? 1 : 2;
    s.firstConsonantKey = key;
    return answer;
  }
  // An independent vowel starts here; firstVowelKey is kept for the three-key lookup.
  if (const int i = RowFind(kVowelKey1, key); i != kNoMatch) {
    setCode(kIndicVowels[i].vowel[0]);
    s.indicState = 2;
    s.lastClass = 2;
    s.firstVowelKey = key;
    return answer;
  }
  // Any other key closes the letter and is passed on.
  s.firstConsonantKey = 0;
  s.indicState = 1;
  s.lastClass = 0;
  answer.passThrough = true;
  return answer;
}

}  // namespace tavel::engine
