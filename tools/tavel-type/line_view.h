// How tavel-type shows composed text, and what the typing pad sends to the terminal to turn
// the line it showed last into the next one.
#pragma once

#include <string>
#include <string_view>

namespace tavel::tools {

// Appends composed text as output: UTF-8 for Unicode encodings, else the 8-bit bytes, or
// their hex pairs ("c5 bd") with `hex`.
void AppendShown(std::string& out, std::u16string_view text, int encoding, bool hex);

// The line being typed on the terminal. Each update rewrites only the end that changed: the
// cursor position a little before the end of the line is saved (ESC 7) while writing it,
// and the next update goes back there (ESC 8), erases to the end of the line and writes
// the rest. A change before that point redraws the whole line.
class LineView {
 public:
  // Bytes that make the terminal show `line` instead of what it showed last.
  void Update(std::string_view line, std::string& out);
  // The line was finished with a line feed; the next one starts on a fresh line.
  void Forget();

 private:
  std::string shown_;
  size_t saved_ = 0;
  bool hasSaved_ = false;
};

}  // namespace tavel::tools
