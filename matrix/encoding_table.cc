/*
 * Holds one fixed table of encodings, sources first and then targets, and looks up a row by
 * identifier with a linear scan. Returned pointers point into that static table, so they stay
 * valid for the whole run.
 */
#include "matrix/encoding_table.h"

namespace tavel {
namespace {

// Shared by both Lippi rows as their `unshipped` reason; every other row leaves that field empty.
constexpr std::string_view kNoLippiTable =
    "no Lippi matrix is shipped: the suite has no character table of that encoding";

// A file can serve twice, for example tavel_tamil.mtx for kTavel and kTargetTavel. kTargetChosen
// has an empty file because it is picked in the dialog.
constexpr ConverterEncoding kEncodings[] = {
    {ConverterId::kRomanised, "roman.mtx", "Romainsed", ""},
    {ConverterId::kTavel, "tavel_tamil.mtx", "Tavel", ""},
    {ConverterId::kTscii17, "tscii17_tamil.mtx", "TSCII", ""},
    {ConverterId::kTab, "TAB_Tamil.mtx", "TAB", ""},
    {ConverterId::kTam, "TAM_Tamil.mtx", "TAM", ""},
    {ConverterId::kQuorel6, "q6_tamil.mtx", "Quorel 6", ""},
    {ConverterId::kUnicode, "Unicode_s.mtx", "Unicode", ""},
    {ConverterId::kTscii16, "tscii16_tamil.mtx", "TSCII 1.6", ""},
    {ConverterId::kLippi, "Lippi_Tamil.mtx", "Lippi", kNoLippiTable},
    {ConverterId::kKanian, "kanian.mtx", "Kanian", ""},
    {ConverterId::kTargetTavel, "tavel_tamil.mtx", "Tavel", ""},
    {ConverterId::kTargetTscii17, "tscii17_tamil.mtx", "TSCII", ""},
    {ConverterId::kTargetTab, "TAB_Tamil.mtx", "TAB", ""},
    {ConverterId::kTargetRomanised, "roman.mtx", "Romainsed", ""},
    {ConverterId::kTargetUnicode, "Unicode_s.mtx", "Unicode", ""},
    {ConverterId::kTargetChosen, "", "", ""},
    {ConverterId::kTargetLippi, "Lippi_Tamil.mtx", "Lippi", kNoLippiTable},
};

}  // namespace

const ConverterEncoding* FindConverterEncoding(ConverterId id) {
  for (const ConverterEncoding& e : kEncodings) {
    // Each identifier appears once, so the first hit is the only one.
    if (e.id == id) return &e;
  }
  // Reached for kNone and for any number that no row lists.
  return nullptr;
}

std::span<const ConverterEncoding> ConverterEncodings() { return kEncodings; }

}  // namespace tavel
