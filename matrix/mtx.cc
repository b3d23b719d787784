#include "matrix/mtx.h"

#include <algorithm>
#include <charconv>

#include "tavel/files.h"

namespace tavel {

namespace {

constexpr std::string_view kRemarksMarker = "# --- Remarks";
constexpr std::string_view kReplacementMarker = "# --- Replacement Matrix";
constexpr std::string_view kTamilMarker = "# --- Tamil Matrix";
constexpr std::string_view kEndMarker = "# --- End of File";

// Lines of a file: LF ends a line (the CRs before it are dropped by the parser).
class LineReader {
 public:
  explicit LineReader(std::string_view content) : content_(content) {}

  // The next line without its line end; false at the end of the file. `broken` tells
  // whether the line had a line end (the last line of a file may not).
  bool Next(std::string& line, bool& broken) {
    if (pos_ >= content_.size()) return false;
    const size_t end = content_.find('\n', pos_);
    broken = end != std::string_view::npos;
    std::string_view raw = content_.substr(pos_, broken ? end - pos_ : std::string_view::npos);
    pos_ = broken ? end + 1 : content_.size();
    ++number_;
    line.assign(raw);
    return true;
  }
  int number() const { return number_; }

 private:
  std::string_view content_;
  size_t pos_ = 0;
  int number_ = 0;
};

// Parses a decimal number that fills the whole text; nothing for anything else.
bool ParseNumber(std::string_view text, int& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

class Parser {
 public:
  Parser(MTX& mtx, std::string_view content) : m_(mtx), lines_(content) {}

  MtxReadReport Run() {
    if (!Header()) return std::move(report_);
    if (!Remarks()) return std::move(report_);
    if (!Replacements()) return std::move(report_);
    Letters();
    return std::move(report_);
  }

 private:
  void Problem(int line, std::string text) {
    report_.problems.push_back("line " + std::to_string(line) + ": " + std::move(text));
  }

  // The next line, cut to the line capacity and cleared of zero bytes (texts never hold
  // them); reports both.
  bool Next() {
    if (!lines_.Next(line_, broken_)) return false;
    if (line_.size() > static_cast<size_t>(MTX::kMaxLineLength)) {
      Problem(lines_.number(), "longer than " + std::to_string(MTX::kMaxLineLength) +
                                   " bytes; the rest of the line is ignored");
      line_.resize(MTX::kMaxLineLength);
    }
    if (line_.find('\0') != std::string::npos) {
      Problem(lines_.number(), "zero bytes ignored");
      std::erase(line_, '\0');
    }
    // CR LF line ends read like LF; a CR can never end a text, so none is lost.
    while (!line_.empty() && line_.back() == '\r') line_.pop_back();
    return true;
  }

  bool Expect(std::string_view what) {
    if (Next()) return true;
    Problem(lines_.number() + 1, "the file ends before " + std::string(what));
    return false;
  }

  // Stores a cell, cut to the cell capacity.
  void Store(std::string& field, std::string_view text, std::string_view what) {
    if (text.size() > static_cast<size_t>(MTX::kMaxCellLength)) {
      Problem(lines_.number(), std::string(what) + " longer than " +
                                   std::to_string(MTX::kMaxCellLength) + " bytes; cut short");
      text = text.substr(0, MTX::kMaxCellLength);
    }
    field.assign(text);
  }

  // Reads one cell from `pos`: optional leading spaces, then the bytes up to the separator
  // byte. A line that runs out of separators gives its rest as the cell; false then, and
  // no further cells are read from it.
  bool Cell(size_t& pos, bool skipSpaces, std::string& field, std::string_view what) {
    if (skipSpaces) {
      while (pos < line_.size() && line_[pos] == ' ') ++pos;
    }
    const size_t end = line_.find(sep_, pos);
    if (end == std::string::npos) {
      Store(field, std::string_view(line_).substr(std::min(pos, line_.size())), what);
      Problem(lines_.number(), "fewer separators than cells");
      pos = line_.size();
      return false;
    }
    Store(field, std::string_view(line_).substr(pos, end - pos), what);
    pos = end + 1;
    return true;
  }

  // A table ends at its marker; an indented one counts too, since the cell it would give
  // could never be written back in front of the marker.
  bool IsMarker(std::string_view marker) {
    if (line_.starts_with(marker)) return true;
    const size_t text = line_.find_first_not_of(' ');
    if (text == std::string::npos || text == 0 ||
        !std::string_view(line_).substr(text).starts_with(marker)) {
      return false;
    }
    Problem(lines_.number(), "indented '" + std::string(marker) + "' taken as the marker");
    return true;
  }

  bool Header() {
    do {
      if (!Expect("its version line")) return false;
    } while (!line_.empty() && line_[0] == '#');
    const bool current = line_.find("8.0.1a") != std::string::npos ||
                         line_.find("8.0.1b") != std::string::npos;
    report_.oldFormat = !current;

    if (!Expect("the encoding name")) return false;
    m_.encodingName = line_;
    if (current) {
      if (!Expect("the font name")) return false;
      m_.fontName = line_;
    }
    if (!Expect("the undefined tag")) return false;
    m_.undefinedTag = line_;
    if (!Expect("the author")) return false;
    m_.createdBy = line_;
    if (!Expect("the e-mail address")) return false;
    m_.emailAddress = line_;
    if (!Expect("the parameter line")) return false;
    Parameters();
    return true;
  }

  void Parameters() {
    const std::string_view line = line_;
    const size_t comma1 = line.find(',');
    const size_t comma2 = comma1 == std::string_view::npos ? comma1 : line.find(',', comma1 + 1);
    if (comma2 == std::string_view::npos || comma2 + 3 >= line.size()) {
      Problem(lines_.number(), "the parameter line is incomplete");
      if (comma1 != std::string_view::npos) Length(line.substr(0, comma1), m_.maxReplaceLength);
      if (comma2 != std::string_view::npos)
        Length(line.substr(comma1 + 1, comma2 - comma1 - 1), m_.maxCellLength);
      return;
    }
    Length(line.substr(0, comma1), m_.maxReplaceLength);
    Length(line.substr(comma1 + 1, comma2 - comma1 - 1), m_.maxCellLength);
    m_.definingMeys = line[comma2 + 1] == '1' ? 1 : 0;
    // The separator byte, then (normally nothing up to) the ',' that closes it.
    const size_t sepPos = comma2 + 3;
    size_t close = line.find(',', sepPos + 1);
    if (close == std::string_view::npos) close = line.size();
    m_.separator.assign(line.substr(sepPos, close - sepPos));
    sep_ = line[sepPos];
    if (sep_ == ' ' || sep_ == '\r') {
      // Spaces before cells are skipped and CRs belong to line ends, so neither can end a cell.
      Problem(lines_.number(), "a space or line break cannot be the separator; ',' is used");
      sep_ = ',';
      m_.separator = ",";
    }
    size_t pos = std::min(close + 1, line.size());
    for (int slot = 2; slot < MTX::kModifierSlots; ++slot) {
      if (!Cell(pos, false, m_.modifiers[static_cast<size_t>(slot)], "a modifier")) break;
    }
  }

  void Length(std::string_view text, int& field) {
    int value = 0;
    if (!ParseNumber(text, value) || value < 0) {
      Problem(lines_.number(), "'" + std::string(text) + "' is not a length; 0 is used");
      value = 0;
    }
    field = value;
  }

  bool Remarks() {
    if (!Expect("'# --- Remarks'")) return false;
    if (line_.starts_with(kReplacementMarker)) {
      Problem(lines_.number(), "'# --- Remarks' is missing");
      return true;
    }
    if (!line_.starts_with(kRemarksMarker)) {
      Problem(lines_.number(), "'# --- Remarks' expected; the line is skipped");
    }
    while (true) {
      if (!Expect("'# --- Replacement Matrix'")) return false;
      if (line_.starts_with(kReplacementMarker)) return true;
      m_.remarks += line_;
      if (broken_) m_.remarks += '\n';
    }
  }

  bool Replacements() {
    int row = 0;
    while (true) {
      if (!Expect("'# --- Tamil Matrix'")) return false;
      if (IsMarker(kTamilMarker)) return true;
      if (row == MTX::kMaxReplaceRows) {
        Problem(lines_.number(), "more than " + std::to_string(MTX::kMaxReplaceRows) +
                                     " replacement lines; the rest are ignored");
      }
      if (row++ >= MTX::kMaxReplaceRows) continue;
      auto& cells = m_.replacement[static_cast<size_t>(row - 1)];
      size_t pos = 0;
      if (Cell(pos, true, cells[0], "a replacement cell")) Cell(pos, true, cells[1], "a replacement cell");
    }
  }

  void Letters() {
    const int columns = std::clamp(m_.gridCols - 1, 0, MTX::kMatrixColumns);
    int row = 0;
    while (true) {
      if (!Expect("'# --- End of File'")) break;
      if (IsMarker(kEndMarker)) break;
      if (row == MTX::kMatrixRows) {
        Problem(lines_.number(), "more than " + std::to_string(MTX::kMatrixRows) +
                                     " letter-matrix lines; the rest are ignored");
      }
      if (row++ >= MTX::kMatrixRows) continue;
      auto& cells = m_.matrix[static_cast<size_t>(row - 1)];
      size_t pos = 0;
      for (int column = 0; column < columns; ++column) {
        if (!Cell(pos, true, cells[static_cast<size_t>(column)], "a letter cell")) break;
      }
    }
    if (row < MTX::kMatrixRows) {
      Problem(lines_.number(), std::to_string(row) + " letter-matrix lines instead of " +
                                   std::to_string(MTX::kMatrixRows));
    }
  }

  MTX& m_;
  LineReader lines_;
  MtxReadReport report_;
  std::string line_;
  bool broken_ = false;
  char sep_ = ',';
};

// A text that must stay on its own line; a CR at its end would read as part of the line end.
bool FitsLine(std::string_view text) {
  return text.find('\n') == std::string_view::npos && text.find('\0') == std::string_view::npos &&
         (text.empty() || text.back() != '\r');
}

}  // namespace

MTX::MTX() : MTX(25, 2, 26, 14) {}

MTX::MTX(int replaceRows_, int replaceCols_, int gridRows_, int gridCols_)
    : replaceRows(std::clamp(replaceRows_, 0, kMaxReplaceRows)),
      replaceCols(std::clamp(replaceCols_, 0, kReplaceColumns)),
      gridRows(std::clamp(gridRows_, 0, kMatrixRows + 1)),
      gridCols(std::clamp(gridCols_, 0, kMatrixColumns + 1)) {}

void MTX::Clear() {
  MTX fresh(replaceRows, replaceCols, gridRows, gridCols);
  *this = std::move(fresh);
}

MtxReadReport MTX::Parse(std::string_view content) {
  Clear();
  return Parser(*this, content).Run();
}

Result<MtxReadReport> MTX::Read(const std::filesystem::path& path) {
  Result<std::string> content = ReadWholeFile(path);
  if (!content) return content.error();
  MtxReadReport report = Parse(*content);
  fileName = path.string();
  return report;
}

Result<std::string> MTX::Serialize() const {
  if (separator.empty()) return Error{"The matrix has no separator; it cannot be saved."};
  const char sep = separator[0];
  if (sep == ' ' || sep == '\n' || sep == '\r' || sep == '\0') {
    return Error{"The matrix cannot be saved: its separator must be a visible character."};
  }
  auto refuse = [](std::string what, std::string why) -> Result<std::string> {
    return Error{"The matrix cannot be saved: " + std::move(what) + " " + std::move(why) + "."};
  };
  auto check_cell = [&](const std::string& text, bool table) -> const char* {
    if (text.size() > static_cast<size_t>(kMaxCellLength)) return "is longer than 49 bytes";
    if (text.find(sep) != std::string::npos) return "holds the separator";
    if (text.find('\n') != std::string::npos || text.find('\0') != std::string::npos) {
      return "holds a line break or a zero byte";
    }
    if (table && !text.empty() && text[0] == ' ') return "begins with a space";
    return nullptr;
  };
  const std::pair<const char*, const std::string*> heads[] = {
      {"the encoding name", &encodingName}, {"the font name", &fontName},
      {"the undefined tag", &undefinedTag}, {"the author", &createdBy},
      {"the e-mail address", &emailAddress}};
  for (const auto& [what, text] : heads) {
    if (!FitsLine(*text)) return refuse(what, "holds a line break");
  }
  if (remarks.find('\0') != std::string::npos) return refuse("the remarks", "hold a zero byte");
  if (remarks.find("\r\n") != std::string::npos || (!remarks.empty() && remarks.back() == '\r')) {
    return refuse("the remarks", "hold a carriage return at the end of a line");
  }
  if (remarks.starts_with(kReplacementMarker) ||
      remarks.find("\n" + std::string(kReplacementMarker)) != std::string::npos) {
    return refuse("the remarks", "hold a line that starts like the replacement table marker");
  }
  for (int slot = 2; slot < kModifierSlots; ++slot) {
    if (const char* why = check_cell(modifiers[static_cast<size_t>(slot)], false)) {
      return refuse("modifier " + std::to_string(slot), why);
    }
  }
  for (int row = 0; row < replaceRows && replaceCols > 0; ++row) {
    if (replacement[static_cast<size_t>(row)][0].starts_with(kTamilMarker)) {
      return refuse("the replacement cell at row " + std::to_string(row) + ", column 0",
                    "reads like the letter matrix marker");
    }
  }
  for (int row = 0; row < kMatrixRows; ++row) {
    if (CellText(row, 0).starts_with(kEndMarker)) {
      return refuse("the letter cell at row " + std::to_string(row) + ", column 0",
                    "reads like the end marker");
    }
  }
  for (int row = 0; row < replaceRows; ++row) {
    for (int column = 0; column < replaceCols; ++column) {
      if (const char* why = check_cell(replacement[static_cast<size_t>(row)][static_cast<size_t>(column)], true)) {
        return refuse("the replacement cell at row " + std::to_string(row) + ", column " +
                          std::to_string(column),
                      why);
      }
    }
  }
  for (int row = 0; row < kMatrixRows; ++row) {
    for (int column = 0; column < kMatrixColumns; ++column) {
      if (const char* why = check_cell(CellText(row, column), true)) {
        return refuse("the letter cell at row " + std::to_string(row) + ", column " +
                          std::to_string(column),
                      why);
      }
    }
  }

  std::string out;
  out.reserve(4096);
  out += "# This file is automatically maintained by Quorel.\n";
  out += "# Do not edit this by hand - not even a single keystroke !\n";
  out += "#\n";
  out += "Quorel Version : 8.0.1b\n";
  for (const auto& head : heads) {
    out += *head.second;
    out += '\n';
  }
  out += std::to_string(maxReplaceLength) + "," + std::to_string(maxCellLength) + "," +
         (definingMeys == 1 ? "1" : "0") + "," + sep + ",";
  for (int slot = 2; slot < kModifierSlots; ++slot) {
    out += modifiers[static_cast<size_t>(slot)];
    out += sep;
  }
  out += '\n';
  out += kRemarksMarker;
  out += '\n';
  out += remarks;
  out += '\n';
  out += kReplacementMarker;
  out += '\n';
  for (int row = 0; row < replaceRows; ++row) {
    for (int column = 0; column < replaceCols; ++column) {
      out += replacement[static_cast<size_t>(row)][static_cast<size_t>(column)];
      out += sep;
      out += ' ';
    }
    out += '\n';
  }
  out += kTamilMarker;
  out += '\n';
  for (int row = 0; row < kMatrixRows; ++row) {
    for (int column = 0; column < kMatrixColumns; ++column) {
      out += CellText(row, column);
      out += sep;
      out += ' ';
    }
    out += '\n';
  }
  out += kEndMarker;
  out += '\n';
  return out;
}

Status MTX::Write(const std::filesystem::path& path) const {
  Result<std::string> bytes = Serialize();
  if (!bytes) return bytes.error();
  return WriteFileAtomically(path, *bytes);
}

int MTX::SearchedReplaceRows() const {
  const int rows = std::clamp(replaceRows, 0, kMaxReplaceRows);
  int row = 0;
  while (row < rows && !replacement[static_cast<size_t>(row)][0].empty()) ++row;
  return row;
}

const std::string& MTX::CellText(int row, int column) const {
  static const std::string kEmpty;
  if (row < 0 || row >= kMatrixRows || column < 0 || column >= kMatrixColumns) return kEmpty;
  return matrix[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

MatrixIndex::MatrixIndex(const MTX& mtx) {
  for (int row = 0; row < MTX::kMatrixRows; ++row) {
    for (int column = 0; column < MTX::kMatrixColumns; ++column) {
      cells_.Add(mtx.CellText(row, column), row * MTX::kMatrixColumns + column);
    }
  }
  cells_.Finish();
  const int rows = mtx.SearchedReplaceRows();
  for (int row = 0; row < rows; ++row) {
    replacements_.Add(mtx.replacement[static_cast<size_t>(row)][0], row);
  }
  replacements_.Finish();
}

void ApplyReplacementsTo(const MTX& mtx, const MatrixIndex& index, std::string_view in,
                         bool keepTags, std::string& out) {
  out.clear();
  if (mtx.maxReplaceLength <= 0 || !index.HasReplacements()) {
    out.assign(in);
    return;
  }
  out.reserve(in.size() * 2);
  const size_t window = static_cast<size_t>(mtx.maxReplaceLength);
  size_t i = 0;
  while (i < in.size()) {
    const char c = in[i];
    if (keepTags && c == '<') {
      const size_t close = in.find('>', i + 1);
      const size_t end = close == std::string_view::npos ? in.size() : close + 1;
      out.append(in.substr(i, end - i));
      i = end;
      continue;
    }
    if (!index.StartsReplacement(static_cast<unsigned char>(c))) {
      // Copy the run of bytes that can start neither a replacement nor a tag at once.
      size_t end = i + 1;
      while (end < in.size() && !index.StartsReplacement(static_cast<unsigned char>(in[end])) &&
             !(keepTags && in[end] == '<')) {
        ++end;
      }
      out.append(in.substr(i, end - i));
      i = end;
      continue;
    }
    const PrefixIndex::Match m = index.FindReplacement(in.substr(i), window);
    if (m.length > 0) {
      out += mtx.replacement[static_cast<size_t>(m.id)][1];
      i += static_cast<size_t>(m.length);
    } else {
      out += c;
      ++i;
    }
  }
}

void MTX::ApplyReplacements(std::string& text, bool keepTags) const {
  if (maxReplaceLength <= 0) return;
  const MatrixIndex index(*this);
  std::string out;
  ApplyReplacementsTo(*this, index, text, keepTags, out);
  text.swap(out);
}

CellMatch MTX::FindCell(std::string_view text) const {
  const MatrixIndex index(*this);
  const PrefixIndex::Match m = index.FindCell(text, text.size());
  if (m.length == 0) return CellMatch{};
  return CellMatch{m.length, m.id / kMatrixColumns, m.id % kMatrixColumns};
}

}  // namespace tavel
