// Encoding tags and the glyph class records that drive run conversion. The classes of all
// records are parallel: position n of a class names the same letter in every encoding.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "tavel/result.h"

namespace tavel::rtf {

inline constexpr int kGlyphClassCount = 23;

// One encoding's 23 classes G0..G22; each is a byte list, a one-byte class is a marker.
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
