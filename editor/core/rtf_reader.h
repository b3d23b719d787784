// Reads RTF into a RichTextSink: the fonts, colours, character and paragraph formatting,
// text, bullets and pictures of the body. A damaged document is read as far as it goes
// and its faults are reported beside what was read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/core/rich_text.h"
#include "rtfconv/rtf_stream.h"
#include "tavel/result.h"

namespace tavel::editor {

struct ReadProblem {
  uint64_t offset = 0;  // where in the source, counted in bytes from 0
  std::string what;
};

struct ReadReport {
  static constexpr size_t kKeptProblems = 10;
  std::vector<ReadProblem> problems;  // the first kKeptProblems
  size_t problemCount = 0;
  bool damaged() const { return problemCount > 0; }
  // What to tell the user about a damaged document; empty when it was read cleanly.
  std::string Message() const;
};

// Fails only when the source cannot be read; damage is reported in the ReadReport.
Result<ReadReport> ReadRtf(rtf::ByteSource& source, RichTextSink& sink);

}  // namespace tavel::editor
