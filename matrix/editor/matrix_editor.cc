/*
 * Holds the matrix editor's logic on plain state: it moves a read MTX record into a
 * MatrixFormState, keeps the five letter lists and the letter grid in step, and builds the record
 * that Save writes. FromMatrix fills the form and rebuilds the lists, ListsToGrid and GridToLists
 * carry edits between the two views, and ToMatrix rewrites row sri and works out the length
 * fields. Expand and FirstExpansionConflict walk the same table of vowel-sign steps over the
 * consonant rows. CheckMatrix, TryLine and SaveErrorText turn a form or a save error into what the
 * window reports.
 */
#include "matrix/editor/matrix_editor.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>

#include "matrix/convert.h"

namespace tavel::matrixpad {
namespace {

// Row indexes into the letter grid for the hard and soft lists, in item order; the medial rows 11
// to 16 are listed in ListCells instead.
constexpr int kHardRows[] = {1, 3, 5, 7, 9, 17};
constexpr int kSoftRows[] = {2, 4, 6, 8, 10, 18};
constexpr int kFirstConsonantRow = 1;
constexpr int kLastConsonantRow = 23;
constexpr int kFirstGranthaRow = 19;

// Only spaces are stripped; tabs and line breaks stay part of the text.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool Blank(std::string_view text) { return Trimmed(text).empty(); }

// One column that the expansion fills over the consonant rows from `firstRow` on.
struct Step {
  int column;
  const std::string* prefix;
  const std::string* suffix;
  bool needsBoth = false;
  int firstRow = kFirstConsonantRow;

  // Two-part signs such as kombu plus kaal set needsBoth, so a half-filled pair writes nothing; a
  // one-part sign is active when either side has text.
  bool Active() const {
    return needsBoth ? !prefix->empty() && !suffix->empty() : !prefix->empty() || !suffix->empty();
  }
};

// With definingMeys the base is the pure column and every sign is a suffix, the last one (kPulli)
// filling column 0. Without it the base is column 0, kombu and ai signs are prefixes, and the u
// and uu steps start at the grantha rows.
std::array<Step, 12> Steps(const MatrixFormState& form) {
  static const std::string kNone;
  const auto& m = form.modifiers;
  if (form.definingMeys) {
    return {{{1, &kNone, &m[kKaal]},       {2, &kNone, &m[kKurilKokki]}, {3, &kNone, &m[kNedilKokki]},
             {4, &kNone, &m[kUMark]},      {5, &kNone, &m[kUuMark]},     {6, &kNone, &m[kKurilKombu]},
             {7, &kNone, &m[kNedilKombu]}, {8, &kNone, &m[kAiMark]},     {9, &kNone, &m[kOMark]},
             {10, &kNone, &m[kOoMark]},    {11, &kNone, &m[kAuMark]},    {0, &kNone, &m[kPulli]}}};
  }
  // Without the pure consonants as base, the u and uu forms of the Tamil consonants are
  // letters of their own; only the grantha letters take the signs.
  return {{{1, &kNone, &m[kKaal]},
           {2, &kNone, &m[kKurilKokki]},
           {3, &kNone, &m[kNedilKokki]},
           {4, &kNone, &m[kUMark], false, kFirstGranthaRow},
           {5, &kNone, &m[kUuMark], false, kFirstGranthaRow},
           {6, &m[kKurilKombu], &kNone},
           {7, &m[kNedilKombu], &kNone},
           {8, &m[kAiMark], &kNone},
           {9, &m[kKurilKombu], &m[kKaal], true},
           {10, &m[kNedilKombu], &m[kKaal], true},
           {11, &m[kKurilKombu], &m[kAuMark], true},
           {kPureColumn, &kNone, &m[kPulli]}}};
}

int BaseColumn(const MatrixFormState& form) { return form.definingMeys ? kPureColumn : 0; }

// A base that the author marked as undefined spells nothing to build on.
bool HasBase(const MatrixFormState& form, const std::string& base) {
  return !base.empty() && base != form.notdefTag;
}

struct ListItems {
  std::vector<std::string> items;
  bool endsWithSeparator = false;
};

// Items end at a space, at the separator or at the end; one separator between two items,
// with spaces around it, is one boundary, so that an empty cell survives as an empty item.
ListItems SplitList(std::string_view text, std::string_view separator) {
  const int sep = separator.empty() ? -1 : static_cast<unsigned char>(separator[0]);
  auto isSep = [&](char c) { return static_cast<unsigned char>(c) == sep; };
  ListItems out;
  size_t i = 0;
  const size_t n = text.size();
  auto skipSpaces = [&] {
    while (i < n && text[i] == ' ') ++i;
  };
  while (true) {
    skipSpaces();
    if (i >= n) break;
    const size_t start = i;
    while (i < n && text[i] != ' ' && !isSep(text[i])) ++i;
    out.items.emplace_back(text.substr(start, i - start));
    skipSpaces();
    if (i < n && isSep(text[i])) {
      ++i;
      skipSpaces();
      if (i >= n) {
        out.endsWithSeparator = true;
        break;
      }
    }
  }
  return out;
}

// Byte length of the longest text, skipping cells equal to the undefined tag; an empty range gives
// 0.
size_t LongestDefined(const std::string& notdef, auto&& cells) {
  size_t longest = 0;
  for (const std::string& text : cells) {
    if (text != notdef) longest = std::max(longest, text.size());
  }
  return longest;
}

}  // namespace

// Out-of-range positions give "?"; {1, 4} gives "ka u".
std::string CellName(CellPosition cell) {
  if (cell.row < 0 || cell.row >= kRows || cell.column < 0 || cell.column >= kColumns) return "?";
  std::string name(Trimmed(kRowHeadings[static_cast<size_t>(cell.row)]));
  name += ' ';
  name += Trimmed(kColumnHeadings[static_cast<size_t>(cell.column)]);
  return name;
}

// The vowels are always all columns of row 0; only the consonant lists switch between column 0 and
// the pure column with definingMeys.
std::vector<CellPosition> ListCells(LetterList list, bool definingMeys) {
  std::vector<CellPosition> cells;
  const int column = definingMeys ? kPureColumn : 0;
  auto rows = [&](auto&& numbers) {
    for (int row : numbers) cells.push_back({row, column});
  };
  switch (list) {
    case LetterList::kVowels:
      for (int c = 0; c < kColumns; ++c) cells.push_back({0, c});
      break;
    case LetterList::kHard: rows(kHardRows); break;
    case LetterList::kSoft: rows(kSoftRows); break;
    case LetterList::kMedial:
      for (int row = 11; row <= 16; ++row) cells.push_back({row, column});
      break;
    case LetterList::kGrantha:
      for (int row = kFirstGranthaRow; row <= kLastConsonantRow; ++row) cells.push_back({row, column});
      break;
  }
  return cells;
}

MatrixFormState NewMatrix(const std::string& folder) {
  MatrixFormState form;
  form.fileName = (std::filesystem::path(folder) / "Untitled.mtx").string();
  form.encodingName = "New_Encoding";
  form.notdefTag = "<notdef>";
  form.createdBy = "Your_Name";
  form.emailAddress = "your_name@example.org";
  form.remarks = "Enter_your_comments_here";
  // Only column 0 of row sri is a letter, so the others start as undefined; CheckMatrix reads only
  // that column.
  for (int c = 1; c < kColumns; ++c) form.cells[kSriRow][static_cast<size_t>(c)] = form.notdefTag;
  return form;
}

MatrixFormState FromMatrix(const MTX& mtx) {
  MatrixFormState form;
  form.fileName = mtx.fileName;
  form.encodingName = mtx.encodingName;
  form.fontName = mtx.fontName;
  form.notdefTag = mtx.undefinedTag;
  form.createdBy = mtx.createdBy;
  form.emailAddress = mtx.emailAddress;
  form.remarks = mtx.remarks;
  form.definingMeys = mtx.definingMeys != 0;
  form.separator = mtx.separator;
  // The form's modifiers 0 to 11 are the record's slots 2 to 13; slots 0 and 1 are not carried
  // into the form.
  for (int i = 0; i < kModifierCount; ++i) form.modifiers[static_cast<size_t>(i)] = mtx.modifiers[static_cast<size_t>(i + 2)];
  // Replacement rows from kReplacePairs on are dropped here; NotKept reports them.
  for (size_t r = 0; r < kReplacePairs; ++r) form.replacement[r] = mtx.replacement[r];
  form.cells = mtx.matrix;
  // Done last so that the lists show the cells just read.
  GridToLists(form);
  return form;
}

std::vector<std::string> NotKept(const MTX& mtx) {
  std::vector<std::string> lines;
  for (size_t row = kReplacePairs; row < mtx.replacement.size(); ++row) {
    const auto& pair = mtx.replacement[row];
    if (pair[0].empty() && pair[1].empty()) continue;
    // Rows are numbered from 1 in the message.
    lines.push_back("replacement " + std::to_string(row + 1) + " (" + pair[0] + " -> " + pair[1] +
                    ") has no row in the editor and is not saved again");
  }
  return lines;
}

MTX ToMatrix(MatrixFormState& form) {
  // Written into the form as well, so the grid shows what is saved.
  for (int c = 1; c < kColumns; ++c) form.cells[kSriRow][static_cast<size_t>(c)] = form.notdefTag;
  MTX mtx(MTX::kMatrixRows, MTX::kReplaceColumns, kRows + 1, kColumns + 1);
  mtx.fileName = form.fileName;
  mtx.encodingName = form.encodingName;
  mtx.fontName = form.fontName;
  mtx.undefinedTag = form.notdefTag;
  mtx.createdBy = form.createdBy;
  mtx.emailAddress = form.emailAddress;
  // The reader keeps the final line break of the remarks and the writer adds one.
  mtx.remarks = form.remarks;
  // Only one trailing line feed is removed, so blank lines at the end of the remarks survive the
  // next read.
  if (!mtx.remarks.empty() && mtx.remarks.back() == '\n') mtx.remarks.pop_back();
  mtx.definingMeys = form.definingMeys ? 1 : 0;
  mtx.separator = form.separator;
  for (int i = 0; i < kModifierCount; ++i) mtx.modifiers[static_cast<size_t>(i + 2)] = form.modifiers[static_cast<size_t>(i)];
  for (size_t r = 0; r < kReplacePairs; ++r) mtx.replacement[r] = form.replacement[r];
  mtx.matrix = form.cells;
  size_t replaceLength = 0;
  // Cells holding the undefined tag are left out of both maxima, so a tag such as "<notdef>" does
  // not set the lengths.
  for (const auto& pair : form.replacement) replaceLength = std::max(replaceLength, LongestDefined(form.notdefTag, pair));
  size_t cellLength = 0;
  for (const auto& row : form.cells) cellLength = std::max(cellLength, LongestDefined(form.notdefTag, row));
  mtx.maxReplaceLength = static_cast<int>(replaceLength);
  mtx.maxCellLength = static_cast<int>(cellLength);
  return mtx;
}

void ListsToGrid(MatrixFormState& form) {
  for (int l = 0; l < kListCount; ++l) {
    const std::string& text = form.lists[static_cast<size_t>(l)];
    // A blank list leaves its cells as they are, which keeps a list that GridToLists left empty
    // from wiping the grid.
    if (Blank(text)) continue;
    const ListItems parsed = SplitList(text, form.separator);
    const std::vector<CellPosition> cells = ListCells(static_cast<LetterList>(l), form.definingMeys);
    for (size_t k = 0; k < cells.size(); ++k) {
      if (k < parsed.items.size()) {
        form.cell(cells[k]) = parsed.items[k];
      } else if (!(parsed.endsWithSeparator && k == parsed.items.size())) {
        form.cell(cells[k]) = form.notdefTag;
      }
    }
  }
}

void GridToLists(MatrixFormState& form) {
  // With separator "," the joint is " , ", so an empty cell between two items comes back from
  // SplitList as an empty item.
  std::string joint = " ";
  if (!form.separator.empty()) {
    joint += form.separator[0];
    joint += ' ';
  }
  for (int l = 0; l < kListCount; ++l) {
    const std::vector<CellPosition> cells = ListCells(static_cast<LetterList>(l), form.definingMeys);
    std::string& text = form.lists[static_cast<size_t>(l)];
    text.clear();
    const bool allEmpty = std::all_of(cells.begin(), cells.end(), [&](CellPosition c) { return form.cell(c).empty(); });
    // A list whose cells are all empty stays blank rather than becoming a run of separators.
    if (allEmpty) continue;
    for (size_t k = 0; k < cells.size(); ++k) {
      if (k > 0) text += joint;
      text += form.cell(cells[k]);
    }
  }
}

// Walks in Expand's order, steps first and then rows, and ignores `overwrite`: any non-empty
// target cell with a defined base counts.
std::optional<CellPosition> FirstExpansionConflict(const MatrixFormState& form) {
  const int base = BaseColumn(form);
  for (const Step& step : Steps(form)) {
    if (!step.Active()) continue;
    for (int row = step.firstRow; row <= kLastConsonantRow; ++row) {
      const auto& cells = form.cells[static_cast<size_t>(row)];
      if (HasBase(form, cells[static_cast<size_t>(base)]) && !cells[static_cast<size_t>(step.column)].empty()) {
        return CellPosition{row, step.column};
      }
    }
  }
  return std::nullopt;
}

void Expand(MatrixFormState& form, bool overwrite) {
  const int base = BaseColumn(form);
  for (const Step& step : Steps(form)) {
    const bool active = step.Active();
    for (int row = step.firstRow; row <= kLastConsonantRow; ++row) {
      auto& cells = form.cells[static_cast<size_t>(row)];
      std::string& cell = cells[static_cast<size_t>(step.column)];
      const std::string& baseText = cells[static_cast<size_t>(base)];
      // Example without definingMeys: base "k", kombu "E" and kaal "X" give "EkX" in column 9.
      if (active && HasBase(form, baseText) && (cell.empty() || overwrite)) {
        cell = *step.prefix + baseText + *step.suffix;
      } else if (overwrite) {
        cell.clear();
      }
    }
  }
}

// "foo" becomes folder/foo.mtx, and "dir/" becomes dir/Untitled.mtx. A blank entry becomes
// folder/Untitled.mtx, since appending an empty path leaves a trailing separator and no file name.
// An existing extension such as ".txt" is kept.
std::string CompleteFileName(std::string_view typed, const std::string& folder) {
  std::filesystem::path path{std::string(Trimmed(typed))};
  if (!path.has_parent_path()) path = std::filesystem::path(folder) / path;
  if (!path.has_filename()) path /= "Untitled";
  if (!path.has_extension()) path += ".mtx";
  return path.string();
}

// "dir/prog.exe arg" gives "dir"; a name without a separator gives the empty text, and a space
// inside the folder name cuts it short.
std::string ExeFolder(std::string_view exefile) {
  const std::string_view program = exefile.substr(0, exefile.find(' '));
  const size_t last = program.find_last_of("/\\");
  return last == std::string_view::npos ? std::string{} : std::string(program.substr(0, last));
}

MatrixCheck CheckMatrix(const MatrixFormState& form) {
  MatrixCheck check;
  // Keys are views into the form's own cells, which outlive the map.
  std::map<std::string_view, CellPosition> firstUse;
  for (int row = 0; row < kRows; ++row) {
    // Only column 0 of row sri is a letter.
    const int columns = row == kSriRow ? 1 : kColumns;
    for (int column = 0; column < columns; ++column) {
      const CellPosition at{row, column};
      const std::string& text = form.cell(at);
      if (text.empty()) {
        check.empty.push_back(at);
      } else if (text != form.notdefTag) {
        auto [it, fresh] = firstUse.emplace(text, at);
        // Each later use is paired with the first one, so three cells with the same bytes give two
        // pairs.
        if (!fresh) check.shared.emplace_back(it->second, at);
      }
    }
  }
  return check;
}

std::vector<std::string> CheckLines(const MatrixCheck& check) {
  std::vector<std::string> lines;
  if (check.clean()) {
    lines.emplace_back("Every letter has bytes of its own.");
    return lines;
  }
  if (!check.empty.empty()) {
    std::string line = "Letters left empty (" + std::to_string(check.empty.size()) + "): ";
    for (size_t i = 0; i < check.empty.size(); ++i) {
      if (i > 0) line += ", ";
      line += CellName(check.empty[i]);
    }
    lines.push_back(std::move(line));
  }
  for (const auto& [first, second] : check.shared) {
    lines.push_back("The same bytes for " + CellName(first) + " and " + CellName(second) + ".");
  }
  return lines;
}

TryResult TryLine(const MTX& edited, const MTX& unicode, std::string_view sample) {
  TryResult result;
  // The result is Unicode Tamil in its one-byte form, in which a byte b of 0x80 or more stands for
  // U+0B00 | b.
  const std::string low = ConvertLine(edited, unicode, sample, false, false);
  for (unsigned char b : low) {
    if (b < 0x80) {
      result.unicodeUtf8 += static_cast<char>(b);
    } else {  // U+0B80..U+0BFF: three bytes in UTF-8
      // Example: byte 0x95 becomes U+0B95, written E0 AE 95.
      const unsigned code = 0x0B00u | b;
      result.unicodeUtf8 += static_cast<char>(0xE0 | (code >> 12));
      result.unicodeUtf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      result.unicodeUtf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  // The round trip starts from the one-byte text, not the UTF-8, so `same` tests both matrices
  // together.
  result.back = ConvertLine(unicode, edited, low, false, false);
  result.same = result.back == sample;
  return result;
}

std::string SaveErrorText(std::string_view message) {
  static const std::regex letter(R"(the letter cell at row (\d+), column (\d+))");
  static const std::regex pair(R"(the replacement cell at row (\d+), column (\d+))");
  std::string text(message);
  std::smatch m;
  // Only the first match is rewritten, and the letter pattern is tried first.
  if (std::regex_search(text, m, letter)) {
    const CellPosition at{std::stoi(m[1].str()), std::stoi(m[2].str())};
    text.replace(static_cast<size_t>(m.position(0)), static_cast<size_t>(m.length(0)),
                 "the letter " + CellName(at) + " on the page \"Matrix\"");
  } else if (std::regex_search(text, m, pair)) {
    // Rows in the message count from 0 and are shown from 1; column 0 is the text to find and any
    // other column is its replacement. Example: row 3, column 1 becomes "the replacement of
    // replacement 4".
    const int row = std::stoi(m[1].str()) + 1;
    const char* side = m[2].str() == "0" ? "text to find" : "replacement";
    text.replace(static_cast<size_t>(m.position(0)), static_cast<size_t>(m.length(0)),
                 "the " + std::string(side) + " of replacement " + std::to_string(row));
  }
  return text;
}

}  // namespace tavel::matrixpad
