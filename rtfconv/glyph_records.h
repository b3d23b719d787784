// Encoding tags and the glyph class records that drive run conversion. The classes of all
// records are parallel: position n of a class names the same letter in every encoding.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "tavel/result.h"

namespace tavel::rtf {

inline constexpr int kGlyphClassCount = 23;

// The roles of a record's 23 classes G0..G22, in their order; the classes named "Sign" or
// "Mark" and the two single vowels are markers.
enum GlyphClass : size_t {
  kConsonants,      // the 23 consonants with their inherent a
  kDeadConsonants,  // the same with pulli, as single glyphs
  kVowelO,
  kVowelAu,  // as one glyph
  kAuLengthMark,
  kUSign,       // where the encoding writes consonant + u sign
  kUBases,      // consonants whose u form is a ligature
  kULigatures,  // parallel to kUBases
  kUuSign,
  kUuBases,
  kUuLigatures,
  kLengthMark,  // lengthens a u-form into its uu-form
  kUForms,
  kUuForms,    // parallel to kUForms
  kPulliSign,  // where the encoding writes consonant + pulli
  kISign,
  kILigatures,  // consonant + i, parallel to kConsonants
  kIiSign,
  kIiLigatures,  // consonant + ii, parallel to kConsonants
  kUnusedClass19,
  kUnusedClass20,
  kOtherLetters,  // vowels, further ligatures and stand-alone vowel signs
  kPunctuation,   // what the encodings place differently
};
static_assert(kPunctuation + 1 == kGlyphClassCount);

// The consonant (its position in kConsonants) of each position of the u-form and the u- and
// uu-ligature classes, so that a letter a target has no glyph for is written as consonant +
// vowel sign, as that encoding's typing table spells it.
inline constexpr std::array<size_t, 7> kUFormConsonants = {14, 3, 15, 8, 5, 17, 13};
inline constexpr std::array<size_t, 4> kULigatureConsonants = {4, 6, 9, 12};
// Positions in kOtherLetters of the stand-alone vowel signs the converter writes itself.
inline constexpr size_t kOtherESign = 26;
inline constexpr size_t kOtherUSign = 32;
inline constexpr size_t kOtherUuSign = 33;

// One encoding's 23 classes; each is a byte list, a one-byte class is a marker.
struct GlyphRecord {
  std::string_view tag;
  std::array<std::string_view, kGlyphClassCount> g;
};

// The tag of a font that carries no Tamil text; it has no record.
inline constexpr std::string_view kAsciiTag = "ASCI";
inline constexpr std::string_view kUnicodeTag = "U_TA";
inline constexpr std::string_view kTscii17Tag = "TS17";

// The twenty known tags, in a fixed order.
std::span<const GlyphRecord> AllEncodingRecords();

// The record of a tag, or the message "Unrecognised Encoding : <tag>".
Result<const GlyphRecord*> FindEncodingRecord(std::string_view tag);

// The four conversion targets as offered to the user.
struct ConversionTarget {
  std::string_view caption;  // "TSCII 1.7"
  std::string_view prefix;   // "TSC_", put in front of the converted file's name
  std::string_view tag;      // "TS17"
};
std::span<const ConversionTarget> ConversionTargets();
const ConversionTarget* FindTargetByTag(std::string_view tag);

}  // namespace tavel::rtf
