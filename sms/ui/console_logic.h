// What the main window decides, without Qt: the four Tamil lines rendered into the
// display with their alignment, the engine coupling (Tavel typing while the window is
// active, the encoding found at start back whenever it is not), and the message as saved.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "sms/folders/message_folder.h"
#include "sms/picture/display.h"
#include "ui/core/engine_link.h"

namespace tavel::sms {

inline constexpr int kTamilLines = 4;
inline constexpr int kConsoleEncoding = 1;  // Tavel: what the Tamil lines display

class ConsoleLogic {
 public:
  // `engine` may be unbound: the console then runs without engine coupling.
  explicit ConsoleLogic(const ui::EngineLink& engine);

  // Reads the encoding to restore; call once the engine is bound.
  void Start();
  bool enginePresent() const { return enginePresent_; }
  int savedEncoding() const { return savedEncoding_; }

  void Activated(bool active) const;
  void LineFocused(int line);
  void LineLeft();
  int currentLine() const { return currentLine_; }

  // Renders line `line` from its text (Tavel bytes).
  void SetLineText(int line, std::string_view text);
  void SetAlignment(int line, Alignment alignment);
  Alignment alignment(int line) const { return alignment_[line]; }
  const std::string& lineText(int line) const { return lines_[line]; }
  const TSMSDisplay& display() const { return display_; }

 private:
  const ui::EngineLink& engine_;
  bool enginePresent_ = false;
  int savedEncoding_ = kConsoleEncoding;
  int currentLine_ = -1;
  std::array<std::string, kTamilLines> lines_;
  std::array<Alignment, kTamilLines> alignment_{};
  TSMSDisplay display_;
};

// The English text as the user may type it: braces delimit the fields of saved messages.
std::string WithoutBraces(std::string_view text);

}  // namespace tavel::sms
