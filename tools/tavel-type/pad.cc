/*
 * Runs the interactive pad. EnterRawMode saves the terminal settings and switches to raw input,
 * and RestoreTerminal puts them back on normal exit, on a fatal signal and at the end of
 * RunTypingPad. Bytes are read one at a time, and escape sequences are decoded into virtual key
 * codes. Each key goes to the composer, or passes through unchanged when Tamil is off or Escape is
 * pending, and the resulting edit is applied to the line's text. After every key, Redraw sends
 * only what changed through a LineView. Enter or end of input prints the finished line.
 */
#include "pad.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/typing.h"
#include "line_view.h"

namespace tavel::tools {
namespace {

using namespace engine;

// These codes follow the Windows virtual-key numbering, the numbering in which ReadEscapeSequence
// reports keys to press.
constexpr int kVkBack = 0x08;
constexpr int kVkEscape = 0x1B;
constexpr int kVkF1 = 0x70;
constexpr int kVkF12 = 0x7B;
constexpr int kVkLeft = 0x25;
constexpr int kVkUp = 0x26;
constexpr int kVkRight = 0x27;
constexpr int kVkDown = 0x28;
constexpr int kVkOther = 0x92;  // an unassigned key code: "some key that types nothing"

termios savedTerminal;
// Set only after tcgetattr succeeds, so RestoreTerminal never applies settings that were never
// read. Its sig_atomic_t type lets the signal handler read it.
volatile sig_atomic_t terminalSaved = 0;

void RestoreTerminal() {
  if (terminalSaved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
}

// After restoring the terminal and ending the line, the handler resets the signal to its default
// and raises it again, so the process still ends by that signal.
void OnSignal(int sig) {
  RestoreTerminal();
  const char newline = '\n';
  [[maybe_unused]] auto n = write(STDOUT_FILENO, &newline, 1);
  signal(sig, SIG_DFL);
  raise(sig);
}

bool EnterRawMode() {
  if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return false;
  terminalSaved = 1;
  // The atexit hook restores the terminal on every path that calls exit.
  std::atexit(RestoreTerminal);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, OnSignal);
  termios raw = savedTerminal;
  // Enter arrives as '\r' and Ctrl+S and Ctrl+Q reach the pad. Lines are not edited and keys are
  // not echoed. ISIG stays on, so Ctrl+C still reaches OnSignal.
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON | ISTRIP | INLCR);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;  // a stopped pad would leave the terminal raw
  // Each read blocks until at least one byte is available, with no inter-byte timer.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

// One byte, waiting at most `timeoutMs` (-1: for ever). Nothing at end of input or timeout.
int ReadByte(int timeoutMs) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return -1;
  unsigned char c;
  return read(STDIN_FILENO, &c, 1) == 1 ? c : -1;
}

// The key of an escape sequence after ESC, or kVkEscape for the Escape key alone.
int ReadEscapeSequence() {
  // The 30 ms wait tells a lone Escape key from the start of a sequence.
  int c = ReadByte(30);
  if (c < 0) return kVkEscape;
  if (c == 'O') {  // SS3: F1..F4, and arrows in application mode
    c = ReadByte(30);
    if (c >= 'P' && c <= 'S') return kVkF1 + (c - 'P');
    if (c == 'A') return kVkUp;
    if (c == 'B') return kVkDown;
    if (c == 'C') return kVkRight;
    if (c == 'D') return kVkLeft;
    return kVkOther;
  }
  if (c != '[') return kVkOther;
  std::string params;
  for (;;) {
    c = ReadByte(30);
    if (c < 0) return kVkOther;
    // Bytes before the final byte are collected as parameters. For example, ESC [ 2 4 ~ gives n =
    // 24, the eighth entry in kFunctionCodes, which maps to kVkF1 + 11, that is F12.
    if (c >= 0x40 && c <= 0x7E) break;  // final byte
    params += static_cast<char>(c);
  }
  switch (c) {
    case 'A':
      return kVkUp;
    case 'B':
      return kVkDown;
    case 'C':
      return kVkRight;
    case 'D':
      return kVkLeft;
    case '~': {
      const int n = std::atoi(params.c_str());
      // F5..F12 are 15, 17..21, 23, 24 in the xterm numbering.
      static constexpr int kFunctionCodes[] = {15, 17, 18, 19, 20, 21, 23, 24};
      for (int i = 0; i < 8; ++i)
        if (kFunctionCodes[i] == n) return kVkF1 + 4 + i;
      return kVkOther;
    }
    default:
      return kVkOther;
  }
}

// Raw 8-bit font bytes mean nothing to a terminal; the pad shows them as hex.
std::string Shown(const std::u16string& text, const PadOptions& options, bool forTerminal) {
  std::string out;
  AppendShown(out, text, options.encoding, options.hex || forTerminal);
  return out;
}

void Redraw(LineView& view, std::string& line, std::string& bytes, const std::u16string& text,
            const PadOptions& options, bool tamil, bool escapePending) {
  // The prefix shows the mode: English, Tamil, or Tamil with Escape pending.
  line = tamil ? (escapePending ? "[esc] " : "[ta] ") : "[en] ";
  AppendShown(line, text, options.encoding, true);
  bytes.clear();
  view.Update(line, bytes);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int RunTypingPad(const Composer& base, const PadOptions& options) {
  if (!EnterRawMode()) {
    std::fprintf(stderr, "tavel-type: cannot switch the terminal to raw mode: %s\n",
                 std::strerror(errno));
    return 1;
  }
  std::printf(
      "Tavel typing pad: %s layout, %s. F12 Tamil on/off, Esc passes the next key, "
      "Enter prints the line, Ctrl+D ends.\n",
      LayoutName(options.layout).data(), EncodingName(options.encoding).data());
  // Finished lines go out as raw bytes only when they do not land on the terminal.
  const bool stdoutIsTerminal = isatty(STDOUT_FILENO);
  Composer composer = base;
  std::u16string text;
  bool tamil = true;
  bool escapePending = false;
  // With Tamil off, the typed character is inserted as it is. After Escape, the next key other
  // than Escape is inserted unchanged and the composer starts afresh. Otherwise a shifted key
  // first sends a Shift press, then the key's edit is applied.
  auto press = [&](int vk, bool shift, char16_t typed) {
    if (!tamil) {
      ApplyEdit(text, KeyEdit{.passThrough = true}, typed);
      return;
    }
    if (escapePending && vk != kVkEscape) {
      escapePending = false;
      composer.Reset();
      ApplyEdit(text, KeyEdit{.passThrough = true}, typed);
      return;
    }
    if (vk == kVkEscape) {
      escapePending = true;
      composer.Reset();
      return;
    }
    if (shift) composer.Press(kVkShift, true, options.encoding, options.layout);
    ApplyEdit(text, composer.Press(vk, shift, options.encoding, options.layout), typed);
  };

  LineView view;
  std::string line;
  std::string bytes;
  auto redraw = [&] { Redraw(view, line, bytes, text, options, tamil, escapePending); };
  redraw();
  for (;;) {
    const int c = ReadByte(-1);
    if (c < 0 || c == 0x04) break;  // Ctrl+D
    if (c == '\r' || c == '\n') {
      press(kVkReturn, false, 0);
      // The composer sees the Return key first, and then the finished line replaces the live one.
      // The line is written as raw 8-bit bytes only when standard output is not a terminal.
      const std::string done = "\r\x1b[2K" + Shown(text, options, stdoutIsTerminal) + "\n";
      std::fwrite(done.data(), 1, done.size(), stdout);
      view.Forget();
      text.clear();
    } else if (c == 0x7F || c == 0x08) {
      // Backspace never composes: it reaches the "application", which deletes one unit.
      press(kVkBack, false, 0);
      // Removes one UTF-16 unit, after the composer has seen the key.
      if (!text.empty()) text.pop_back();
    } else if (c == 0x1B) {
      const int vk = ReadEscapeSequence();
      // Switching the mode also drops a pending Escape and any partial composition.
      if (vk == kVkF12) {
        tamil = !tamil;
        escapePending = false;
        composer.Reset();
      } else {
        press(vk, false, 0);
      }
    } else if (const auto key = UsKeyForCharacter(static_cast<char32_t>(c))) {
      press(key->virtualKey, key->shift, static_cast<char16_t>(c));
    }
    redraw();
  }
  // Text still on the line at Ctrl+D or end of input is printed like an Enter, but without passing
  // Return to the composer.
  if (!text.empty()) {
    const std::string done = "\r\x1b[2K" + Shown(text, options, stdoutIsTerminal) + "\n";
    std::fwrite(done.data(), 1, done.size(), stdout);
  } else {
    std::fputs("\r\x1b[2K", stdout);
  }
  std::fflush(stdout);
  RestoreTerminal();
  return 0;
}

}  // namespace tavel::tools
