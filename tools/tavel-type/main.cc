// tavel-type: types lines of US key presses through the composer. With a terminal on
// standard input it is an interactive typing pad instead.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/charset.h"
#include "engine/composer.h"
#include "engine/typing.h"
#include "line_view.h"
#include "pad.h"

namespace {

using namespace tavel::engine;

// Layouts and encodings are listed with their numbers, because ParseChoice accepts a number as
// well as a name.
void PrintUsage(std::FILE* to) {
  std::fputs(
      "Usage: tavel-type [--layout L] [--encoding E] [--ta] [--hex]\n"
      "\n"
      "Reads lines of key presses on a US keyboard from standard input (each character is\n"
      "the key that types it, a blank is the space bar) and prints the text each line\n"
      "composes, one output line per input line. Every line starts afresh.\n"
      "With a terminal on standard input it is an interactive typing pad instead:\n"
      "F12 switches Tamil on and off, Escape lets the next key through unchanged,\n"
      "Enter prints the line and starts a new one, Ctrl+D ends.\n"
      "\n"
      "  --layout L    keyboard layout, number or name (default 0, Tavel):\n",
      to);
  for (int i = 0; i < kLayoutCount; ++i)
    std::fprintf(to, "                  %d %s\n", i, LayoutName(i).data());
  std::fputs("  --encoding E  output encoding, number or name (default 6, Unicode Tamil):\n", to);
  for (int i = 0; i < kEncodingCount; ++i) {
    std::fprintf(to, "                  %d %s\n", i, EncodingName(i).data());
  }
  std::fputs(
      "  --ta          the Tavel layout's \"ta\" variant (t alone types the dental ta)\n"
      "  --hex         print 8-bit encodings as space-separated hex pairs\n"
      "  --help        show this text\n"
      "\n"
      "Output is UTF-8 for encodings 6 to 12 and raw bytes for 0 to 5 (13 has no table:\n"
      "keys pass unchanged). The pad shows 8-bit text as hex pairs while you type.\n"
      "Exit status: 0 done, 1 a line held a character no US key types, 2 bad arguments.\n",
      to);
}

// Exits with status 2, the status the usage text gives for bad arguments.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "tavel-type: %s\nTry 'tavel-type --help'.\n", message.c_str());
  std::exit(2);
}

// A number in [0, count) or a name that `byName` knows; -1 otherwise.
int ParseChoice(std::string_view text, int count, int (*byName)(std::string_view)) {
  // Only one or two digits are read as a number, so stoi cannot overflow and n is never negative.
  // For example, "7" gives 7 if that is below count, while "123" is looked up as a name.
  if (!text.empty() && text.size() <= 2 &&
      text.find_first_not_of("0123456789") == std::string_view::npos) {
    const int n = std::stoi(std::string(text));
    return n < count ? n : -1;
  }
  return byName(text);
}

// Standard output gathered into large writes. It is flushed before waiting for more input
// when it goes to a terminal or when no input is ready, so that a program feeding lines one
// at a time still sees each answer.
class BatchOutput {
 public:
  // This is both the read block size and the buffer size at which FlushIfFull writes.
  static constexpr size_t kBlock = 64 * 1024;
  BatchOutput() : terminal_(isatty(STDOUT_FILENO)) { buffer_.reserve(2 * kBlock); }
  std::string& buffer() { return buffer_; }
  bool terminal() const { return terminal_; }

  // Below kBlock this returns true without writing anything.
  bool FlushIfFull() { return buffer_.size() < kBlock || Flush(); }
  bool Flush() {
    const char* data = buffer_.data();
    size_t left = buffer_.size();
    while (left > 0) {
      // A short write continues from where it stopped, and EINTR retries. An error, or a write of
      // zero bytes, returns false and leaves the buffer unchanged.
      const ssize_t n = write(STDOUT_FILENO, data, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      left -= static_cast<size_t>(n);
    }
    buffer_.clear();
    return true;
  }

 private:
  std::string buffer_;
  bool terminal_;
};

// A zero timeout makes this a check that never waits.
bool InputReady() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

// Batch mode: one output line per input line, each typed afresh.
int RunBatch(const Composer& base, const tavel::tools::PadOptions& options) {
  BatchOutput output;
  // The copy is reset to base's state before every line, so no line inherits composition state
  // from the line before it.
  Composer composer = base;
  std::u16string text;
  std::string pending;  // the start of a line whose end is not read yet
  std::vector<char> block(BatchOutput::kBlock);
  long number = 0;
  int status = 0;
  auto typeLine = [&](std::string_view line) {
    ++number;
    // Accepts CRLF input by dropping the carriage return.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    composer.state() = base.state();
    text.clear();
    // TypeKeys returns the first byte that no US key types. The line's output is emptied but still
    // ends with a newline, so output lines stay matched to input lines.
    if (const auto bad = TypeKeys(composer, line, options.encoding, options.layout, text)) {
      std::fprintf(stderr, "tavel-type: line %ld: byte 0x%02x is no key of a US keyboard\n", number,
                   static_cast<unsigned>(*bad));
      status = 1;
      text.clear();
    }
    tavel::tools::AppendShown(output.buffer(), text, options.encoding, options.hex);
    output.buffer() += '\n';
  };
  for (;;) {
    // Flushes before a read that might block, either on a terminal or when no input is waiting, so
    // that a line-at-a-time feeder gets each answer.
    if ((output.terminal() || !InputReady()) && !output.Flush()) return 1;
    const ssize_t n = read(STDIN_FILENO, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::fprintf(stderr, "tavel-type: standard input: %s\n", std::strerror(errno));
      return 1;
    }
    if (n == 0) break;
    const char* start = block.data();
    const char* const end = start + n;
    // A plain loop: lines are short, and a library search costs more per call than it saves.
    for (const char* p = start; p != end; ++p) {
      if (*p != '\n') continue;
      const std::string_view line(start, static_cast<size_t>(p - start));
      if (pending.empty()) {
        typeLine(line);
      } else {
        pending.append(line);
        typeLine(pending);
        pending.clear();
      }
      if (!output.FlushIfFull()) return 1;
      start = p + 1;
    }
    pending.append(start, end);
  }
  // A last line with no final newline is still typed.
  if (!pending.empty()) typeLine(pending);
  // Status stays 1 if any line held an untypeable byte, and a failed final flush also gives 1.
  return output.Flush() ? status : 1;
}

}  // namespace

int main(int argc, char** argv) {
  tavel::tools::PadOptions options;
  bool ta = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view value;
    // Accepts both "--layout=X" and "--layout X". A name given as the last argument with no value
    // fails with exit status 2.
    auto takeValue = [&](std::string_view name) {
      if (arg.size() > name.size() && arg.substr(0, name.size()) == name &&
          arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        return true;
      }
      if (arg != name) return false;
      if (i + 1 >= argc) Fail(std::string(name) + " needs a value");
      value = argv[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return 0;
    } else if (arg == "--ta") {
      ta = true;
    } else if (arg == "--hex") {
      options.hex = true;
    } else if (takeValue("--layout")) {
      options.layout = ParseChoice(value, kLayoutCount, LayoutByName);
      if (options.layout < 0) Fail("unknown layout '" + std::string(value) + "'");
    } else if (takeValue("--encoding")) {
      options.encoding = ParseChoice(value, kEncodingCount, EncodingByName);
      if (options.encoding < 0) Fail("unknown encoding '" + std::string(value) + "'");
    } else {
      Fail("unknown argument '" + std::string(arg) + "'");
    }
  }

  Composer base;
  base.LoadTavelLayout({.newTa = ta});
  // A terminal on standard input selects the typing pad. Any other input, such as a pipe or a
  // file, is processed in batch.
  if (isatty(STDIN_FILENO)) return tavel::tools::RunTypingPad(base, options);

  return RunBatch(base, options);
}
