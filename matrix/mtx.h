// The encoding matrix: how one encoding spells every Tamil letter, its vowel signs and the
// replacements that normalise text before conversion. One reader and one writer for the
// ".mtx" files that the converters, the mailers and the matrix editor share.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "matrix/prefix_index.h"
#include "tavel/result.h"

namespace tavel {

// Warning for a file whose version line names neither current version; the caller shows it
// (warning icon) and the file is still read, in the old layout without the font line.
inline constexpr std::string_view kMtxOldVersionTitle = "MTX File Open";
inline constexpr std::string_view kMtxOldVersionMessage =
    "Version of MTX File may be old. Opening and Saving this file again in the new MTX Editor "
    "8.0.1a will automatically update this to a new version.  The new version saves the "
    "fontname used for the encoding";

// What Read found besides the content. `problems` lists, one message each with its line
// number, what a malformed file got wrong; everything that could be read is kept.
struct MtxReadReport {
  bool oldFormat = false;
  std::vector<std::string> problems;
};

// A letter-matrix cell found at the start of a text; length 0 when none matched.
struct CellMatch {
  int length = 0;
  int row = 0;
  int column = 0;
};

class MTX {
 public:
  // Capacities every reader and writer of the format relies on.
  static constexpr int kMaxLineLength = 2998;
  static constexpr int kMaxCellLength = 49;
  static constexpr int kMaxReplaceRows = 100;
  static constexpr int kReplaceColumns = 2;
  static constexpr int kMatrixRows = 25;
  static constexpr int kMatrixColumns = 13;
  static constexpr int kModifierSlots = 14;

  // 25, 2, 26 and 14: what every user of the format passes.
  MTX();
  // Values beyond the capacities are clamped to them.
  MTX(int replaceRows, int replaceCols, int gridRows, int gridCols);

  int replaceRows;
  int replaceCols;
  int gridRows;
  int gridCols;
  std::string fileName;
  std::string encodingName;
  std::string fontName;
  std::string undefinedTag;
  std::string createdBy;
  std::string emailAddress;
  std::string remarks;
  std::string separator = ",";
  int definingMeys = 0;
  int maxCellLength = 0;
  int maxReplaceLength = 0;
  // Vowel-sign strings; slots 0 and 1 are unused.
  std::array<std::string, kModifierSlots> modifiers;
  // replacement[row][0] is the text to find, replacement[row][1] what replaces it.
  std::array<std::array<std::string, kReplaceColumns>, kMaxReplaceRows> replacement;
  // matrix[row][column]: row 0 the vowels and aytham, rows 1-23 the consonants, row 24 sri;
  // columns the vowels a .. au and, last, the pure consonant.
  std::array<std::array<std::string, kMatrixColumns>, kMatrixRows> matrix;

  // Fills the record from a file. Fails only when the file cannot be opened (the record is
  // then left as it was); a malformed file is read as far as it goes, with its problems in
  // the report. The record is reset before the content is read.
  Result<MtxReadReport> Read(const std::filesystem::path& path);
  // The same from bytes already in memory; never fails.
  MtxReadReport Parse(std::string_view content);

  // Creates or replaces the file (atomically: on failure the old file is untouched). Fails
  // without touching the disk when `separator` is empty or a text cannot be stored in the
  // format (see Serialize).
  Status Write(const std::filesystem::path& path) const;
  // The file's bytes. Fails when `separator` is empty or a space, or when a text would not
  // read back as it stands: a cell or modifier holding the separator byte, a line break or
  // a zero byte, one longer than 49 bytes, a table cell beginning with a space, a name line
  // with a line break, remarks with a line that starts like the replacement marker.
  Result<std::string> Serialize() const;

  // Rewrites a line in place through the replacement table; with keepTags, text between
  // '<' and the next '>' is copied unchanged.
  void ApplyReplacements(std::string& text, bool keepTags) const;
  // The longest leading part of `text` that equals a letter-matrix cell; among cells of
  // the same length the first in row order, then column order. Empty cells never match.
  CellMatch FindCell(std::string_view text) const;
  // One letter-matrix cell; empty for a position outside the matrix.
  const std::string& CellText(int row, int column) const;

  // Fresh content with the same dimensions.
  void Clear();

  // How many replacement rows a search reaches: no more than replaceRows, and none from
  // the first row with nothing to find.
  int SearchedReplaceRows() const;
};

// The two lookups of a matrix, prepared once for many lines: the letter cells and the
// reachable replacement rows, each in a prefix index. Gives exactly what the row-by-row
// search of MTX would give.
class MatrixIndex {
 public:
  explicit MatrixIndex(const MTX& mtx);

  // Longest cell that equals a leading part of `text`, looking at no more than `window`
  // bytes; the cell's number is row * 13 + column.
  PrefixIndex::Match FindCell(std::string_view text, size_t window) const {
    return cells_.Longest(text, window);
  }
  // Longest replacement row whose text to find equals a leading part of `text` within
  // `window` bytes; the id is the row.
  PrefixIndex::Match FindReplacement(std::string_view text, size_t window) const {
    return replacements_.Longest(text, window);
  }
  bool CellContinues(std::string_view text) const { return cells_.Continues(text); }
  bool HasReplacements() const { return !replacements_.empty(); }
  bool StartsReplacement(unsigned char byte) const { return replacements_.Starts(byte); }

 private:
  PrefixIndex cells_;
  PrefixIndex replacements_;
};

// Rewrites `in` through the replacement table into `out` (cleared first), using an index
// built from `mtx`.
void ApplyReplacementsTo(const MTX& mtx, const MatrixIndex& index, std::string_view in,
                         bool keepTags, std::string& out);

}  // namespace tavel
