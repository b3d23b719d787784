// The passes over an RTF document: reading its font table, and converting it font by font
// while copying everything else.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rtfconv/font_classifier.h"
#include "rtfconv/font_grid.h"
#include "rtfconv/rtf_stream.h"
#include "tavel/result.h"

namespace tavel::rtf {

struct FontEntry {
  int number = 0;
  std::string name;  // bytes as in the document, escapes resolved
};

struct FontTableInfo {
  bool found = false;    // the document has a "{\fonttbl" group
  int default_font = 0;  // the number after "\deff"
  std::vector<FontEntry> fonts;
  // Filled only by a reading of the whole document: the fonts whose runs hold "\\u" text
  // of the Tamil block.
  std::vector<int> unicode_tamil_fonts;
};

// Reads the header and the font table. The whole font table is read however far into
// the document it ends; reading stops at its closing brace.
Result<FontTableInfo> ReadFontTable(ByteSource& source);
// The font table and the fonts that hold Unicode Tamil text, from the whole document.
Result<FontTableInfo> ReadFontUse(ByteSource& source);

// Fills the grid from the document's font table and classifies it for the target; a font
// the tables do not know counts as Unicode Tamil when its runs hold such text. Returns the status text: "<n> new fonts added to the list!" or "No new fonts added".
Result<std::string> LoadFontTable(ByteSource& source, FontGrid& grid,
                                  const FontClassifier& classifier, std::string_view target_tag);

struct ConversionOptions {
  std::string target_tag;
  // Off for ".qrt" targets, whose editor documents need not balance their braces.
  bool check_braces = true;
  // Called with the number of source bytes consumed so far, every 64 KiB and at the end.
  std::function<void(uint64_t)> progress;
};

struct ConversionReport {
  std::vector<std::string> messages;  // notes for the user, each once
  int64_t brace_count = 0;
  uint64_t bytes_read = 0;
  int converted_runs = 0;  // runs and WordArt texts that went through a converter
};

inline constexpr std::string_view kNothingConvertedMessage =
    "Nothing was converted: the document has no text in a Tamil font";

// "Conversion Error. BCount = <n>": groups left open (negative: extra closing braces).
std::string UnbalancedBracesMessage(int64_t brace_count);

// Converts a document (the working copy) into `target`: the header as it stands, the font
// table with substitute fonts, and the body with the runs of converted fonts re-encoded.
// Fonts that only WordArt uses are added to the grid. A brace imbalance is the error
// UnbalancedBracesMessage unless `check_braces` is off. A document in which no run was
// converted is the error kNothingConvertedMessage.
Result<ConversionReport> ConvertDocument(ByteSource& working_copy, ByteSink& target,
                                         FontGrid& grid, const FontClassifier& classifier,
                                         const ConversionOptions& options);

// Copies a document, writing each byte from 0x00 to 0x08 as "\'hh"; bytes after "\bin"
// are left as they are.
Status PrepareRTF(ByteSource& source, ByteSink& working_copy);

}  // namespace tavel::rtf
