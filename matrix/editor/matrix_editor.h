// What the matrix editor window decides, without Qt: the content of its fields and grids
// as bytes, and what New, Open, Save, the five letter lists and the expansion from the
// vowel signs do to it. The window only shows this state and hands it the user's edits.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "matrix/mtx.h"

namespace tavel::matrixpad {

inline constexpr int kRows = MTX::kMatrixRows;        // letter rows: vowels, 23 consonants, sri
inline constexpr int kColumns = MTX::kMatrixColumns;  // a .. au, then the pure form
inline constexpr int kReplacePairs = 24;              // the replacement grid's rows
inline constexpr int kSriRow = 24;
inline constexpr int kPureColumn = 12;

// The letter grid's headings, as the window shows them.
inline constexpr std::array<std::string_view, kColumns> kColumnHeadings = {
    " a", " A", " i", " I", " u", " U", " e", " E", " ai", " o", " O", " au", " q"};
inline constexpr std::array<std::string_view, kRows> kRowHeadings = {
    " uyir", " ka", " nga", " sa", " nja", " da", " Na", " tha", " n-a", " pa", " ma", " ya", " ra",
    " la",   " va", " za",  " La", " Ra",  " na", " sha", " Sa", " ja", " ha", "xa(ksha)", " sri"};

// The five letter lists of the page "Vowels and Consos".
enum class LetterList { kVowels, kHard, kSoft, kMedial, kGrantha };
inline constexpr int kListCount = 5;

// The vowel-sign fields, in the order of the file's modifier slots 2 to 13. The last one is
// the pulli, or the a mark while "Defining Meys " is ticked.
enum Modifier : int {
  kKaal, kKurilKokki, kNedilKokki, kUMark, kUuMark, kKurilKombu, kNedilKombu, kAiMark, kOMark,
  kOoMark, kAuMark, kPulli
};
inline constexpr int kModifierCount = 12;

struct CellPosition {
  int row = 0;
  int column = 0;
  bool operator==(const CellPosition&) const = default;
};

// "ka u": a letter cell named by its headings.
std::string CellName(CellPosition cell);

// The rows (or, for the vowels, columns of row 0) that a list fills, in item order.
std::vector<CellPosition> ListCells(LetterList list, bool definingMeys);

struct MatrixFormState {
  std::string fileName;
  std::string encodingName;
  std::string fontName;
  std::string notdefTag;
  std::string createdBy;
  std::string emailAddress;
  std::string remarks;
  bool definingMeys = false;
  std::string separator = ",";
  std::array<std::string, kListCount> lists;
  std::array<std::string, kModifierCount> modifiers;
  std::array<std::array<std::string, 2>, kReplacePairs> replacement;
  std::array<std::array<std::string, kColumns>, kRows> cells;

  std::string& cell(CellPosition at) { return cells[at.row][at.column]; }
  const std::string& cell(CellPosition at) const { return cells[at.row][at.column]; }
  std::string& list(LetterList which) { return lists[static_cast<size_t>(which)]; }
};

// The fresh matrix of New Matrix, named `folder`/Untitled.mtx.
MatrixFormState NewMatrix(const std::string& folder);

// The form filled from a record that was read, the lists rebuilt from the grid.
MatrixFormState FromMatrix(const MTX& mtx);

// What a record holds that the form has no place for (replacement rows beyond its grid),
// one line each, so that opening never drops content unseen.
std::vector<std::string> NotKept(const MTX& mtx);

// The record that Save writes. Fills row sri, columns 1 to 12, with the undefined tag in
// the form too, as the grid then shows it.
MTX ToMatrix(MatrixFormState& form);

// Leaving a list: every list with text written into its cells.
void ListsToGrid(MatrixFormState& form);
// Leaving the grid or the separator: the lists rebuilt from the cells.
void GridToLists(MatrixFormState& form);

// The first cell that expanding would write over, with its text; nothing when none.
std::optional<CellPosition> FirstExpansionConflict(const MatrixFormState& form);
// Fills the letter grid from the base column and the vowel signs. Without `overwrite` only
// empty cells are filled; with it, every cell the expansion covers is replaced (emptied when
// its vowel sign is missing).
void Expand(MatrixFormState& form, bool overwrite);

// A file name typed by the user, completed: no folder → `folder`, no name → "Untitled",
// no extension → ".mtx".
std::string CompleteFileName(std::string_view typed, const std::string& folder);

// The folder of the program named by the registry's "exefile" value: the text up to the
// last folder separator before its first space (or its end).
std::string ExeFolder(std::string_view exefile);

// What an author should look at before shipping a matrix: letters without bytes, and the
// same bytes given to two letters (a converter can only read one of them back).
struct MatrixCheck {
  std::vector<CellPosition> empty;
  std::vector<std::pair<CellPosition, CellPosition>> shared;  // first use, second use
  bool clean() const { return empty.empty() && shared.empty(); }
};
MatrixCheck CheckMatrix(const MatrixFormState& form);
// The check as lines for the user.
std::vector<std::string> CheckLines(const MatrixCheck& check);

// A sample line through the edited matrix into Unicode Tamil and back again.
struct TryResult {
  std::string unicodeUtf8;  // the Unicode Tamil, as UTF-8
  std::string back;         // converted back into the edited encoding
  bool same = false;        // `back` is the sample again
};
// `unicode` is the matrix of Unicode Tamil in its one-byte form.
TryResult TryLine(const MTX& edited, const MTX& unicode, std::string_view sample);

// The write error of MTX with letter and replacement cells named as the window shows them.
std::string SaveErrorText(std::string_view message);

}  // namespace tavel::matrixpad
