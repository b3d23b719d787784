#include "sms/ui/console_logic.h"

namespace tavel::sms {

ConsoleLogic::ConsoleLogic(const ui::EngineLink& engine) : engine_(engine) {}

void ConsoleLogic::Start() {
  enginePresent_ = engine_.bound();
  if (auto encoding = engine_.Encoding()) savedEncoding_ = *encoding;
}

void ConsoleLogic::Activated(bool active) const {
  if (!enginePresent_) return;
  // Always back to the encoding of the start, not of the last activation: the console's own
  // switch to Tavel must never become what other programs are left with.
  engine_.SetEncoding(active ? kConsoleEncoding : savedEncoding_);
}

void ConsoleLogic::LineFocused(int line) {
  currentLine_ = line;
  if (enginePresent_) engine_.AlignTamilMode(true);
}

void ConsoleLogic::LineLeft() {
  currentLine_ = -1;
  if (enginePresent_) engine_.AlignTamilMode(false);
}

void ConsoleLogic::SetLineText(int line, std::string_view text) {
  lines_[line] = text;
  RenderLine(display_, line, text, alignment_[line]);
}

void ConsoleLogic::SetAlignment(int line, Alignment alignment) {
  alignment_[line] = alignment;
  RenderLine(display_, line, lines_[line], alignment);
}

std::string WithoutBraces(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '{') c = '(';
    if (c == '}') c = ')';
  }
  return out;
}

}  // namespace tavel::sms
