/*
 * Holds the editor window's choices as constant tables and small pure functions: fonts and status
 * names by encoding number, the caption, the size box's clamping, the ruler's pixel arithmetic,
 * the file filters and the plain text coding. Encoding numbers index the font table directly, and
 * numbers outside it get an all-empty set of fonts rather than an error.
 */
#include "editor/core/qedit_choices.h"

#include <algorithm>
#include <array>

#include "tavel/utf.h"

namespace tavel::editor {
namespace {

// Returned for encodings outside the table, so callers always get a reference to storage that
// lives for the whole program.
constexpr EncodingFonts kNoFonts{};
// By encoding number 0 to 5; the others use the framework's fonts.
constexpr std::array<EncodingFonts, 6> kFonts = {{
    {},
    {"Serenka", "Orvella", "Tavel-Text", "Serenka"},
    {"TSCu_Serenka", "TSCu_Orvella", "TSCu_Orvella", "TSCu_Serenka"},
    {"TAB_Serenka", "TAB_Orvella", "TAB_Orvella", "TAB_Serenka"},
    {},
    {"AA_Pomira", "AA_Tilvane", "Quorel-Fixed", ""},
}};

constexpr FileFilter kOpenFilters[] = {
    {"Quorel Rich Text (*.QRT)", "*.qrt"}, {"Quorel Text Files (*.QTF)", "*.qtf"},
    {"Rich Text Files (*.RTF)", "*.rtf"},  {"Text Files (*.TXT)", "*.txt"},
    {"HTML Files (*.HTM)", "*.htm"},
};
constexpr FileFilter kSaveFilters[] = {
    {"Quorel Rich Text (*.QRT)", "*.qrt"}, {"Quorel Text File (*.QTF)", "*.qtf"},
    {"Rich Text Files (*.RTF)", "*.rtf"},  {"Text Files (*.TXT)", "*.txt"},
    {"HTML Files (*.HTM)", "*.htm"},
};

// Points to ruler pixels and back, truncating toward zero.
int ToPixels(int points) { return points * 4 / 3; }
// ToPixels(7) is 28/3 = 9 and ToPoints(9) is 27/4 = 6, so a round trip through the ruler can lose
// a point.
int ToPoints(int pixels) { return pixels * 3 / 4; }

}  // namespace

const EncodingFonts& FontsForEncoding(int encoding) {
  // Negative numbers and those of 6 or more get the empty entry.
  if (encoding < 0 || encoding >= static_cast<int>(kFonts.size())) return kNoFonts;
  return kFonts[static_cast<size_t>(encoding)];
}

std::string_view DocumentFont(int encoding, DocumentMode mode) {
  const EncodingFonts& fonts = FontsForEncoding(encoding);
  return mode == DocumentMode::kRich ? fonts.rich : fonts.plain;
}

// Encodings 0 and 4, and every number outside 1 to 5, give nothing, so the status bar keeps its
// previous name.
std::optional<std::string_view> EncodingName(int encoding) {
  switch (encoding) {
    case 1: return "Tavel";
    case 2: return "TSCII";
    case 3: return "TAB";
    case 5: return "Quorel";
    default: return std::nullopt;
  }
}

std::string DocumentCaption(std::string_view path) {
  // Only '/' separates folders: "dir/a.txt" gives "a.txt - Quorel Editor", and a path without '/'
  // is used whole.
  const size_t slash = path.find_last_of('/');
  std::string caption(slash == std::string_view::npos ? path : path.substr(slash + 1));
  caption += " - ";
  caption += kEditorName;
  return caption;
}

// Zero gives the default choice, which applies nothing. 2000 gives size 1638 and -5 gives size 1,
// both flagged out of range.
FontSizeChoice ChooseFontSize(long long typed) {
  if (typed == 0) return {};
  if (typed < kMinFontSize) return {true, true, kMinFontSize};
  if (typed > kMaxFontSize) return {true, true, kMaxFontSize};
  return {true, false, static_cast<int>(typed)};
}

MarkerPositions PlaceMarkers(const Indents& indents, int rulerWidth) {
  // Example with first 12, left 6, right 0 and width 400: first marker 16 + 2 = 18, left
  // ToPixels(18) + 2 = 26, right 400 - ToPixels(6) - 6 = 386.
  return {ToPixels(indents.first) + 2, ToPixels(indents.left + indents.first) + 2,
          rulerWidth - ToPixels(indents.right + 6) - 6};
}

Indents DropFirstIndent(Indents indents, const MarkerPositions& markers, int dragOffset) {
  // Left is measured from the first indent, so moving the first marker also recomputes left to
  // keep the left marker in place: first marker 18 with no offset gives first ToPoints(12) = 9,
  // then left ToPoints(20) - 9 = 6.
  indents.first = ToPoints(markers.first + dragOffset - 6);
  return DropLeftIndent(indents, markers.left, dragOffset);
}

Indents DropLeftIndent(Indents indents, int leftMarker, int dragOffset) {
  indents.left = ToPoints(leftMarker + dragOffset - 6) - indents.first;
  return indents;
}

Indents DropRightIndent(Indents indents, int rightMarker, int dragOffset, int rulerWidth) {
  indents.right = ToPoints(rulerWidth + dragOffset - rightMarker - 2) - 12;
  return indents;
}

std::span<const FileFilter> OpenFilters() { return kOpenFilters; }
std::span<const FileFilter> SaveFilters() { return kSaveFilters; }

PlainCoding CodingForEncoding(int encoding) {
  // Encodings 1 to 5 store bytes; 0 and every other number store UTF-8.
  return encoding >= 1 && encoding <= 5 ? PlainCoding::kBytes : PlainCoding::kUtf8;
}

PlainCoding CodingForFile(std::string_view content, int encoding) {
  // A byte counts as ASCII when its high bit is clear; empty content is ASCII, so the encoding
  // decides it.
  const bool ascii = std::all_of(content.begin(), content.end(), [](char c) { return (c & 0x80) == 0; });
  if (ascii) return CodingForEncoding(encoding);
  return IsValidUtf8(content) ? PlainCoding::kUtf8 : PlainCoding::kBytes;
}

}  // namespace tavel::editor
