// tavel-type: types lines of US key presses through the composer. With a terminal on
// standard input it is an interactive typing pad instead.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "engine/charset.h"
#include "engine/composer.h"
#include "engine/typing.h"
#include "pad.h"
#include "tavel/utf.h"

namespace {

using namespace tavel::engine;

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

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "tavel-type: %s\nTry 'tavel-type --help'.\n", message.c_str());
  std::exit(2);
}

// A number in [0, count) or a name that `byName` knows; -1 otherwise.
int ParseChoice(std::string_view text, int count, int (*byName)(std::string_view)) {
  if (!text.empty() && text.size() <= 2 &&
      text.find_first_not_of("0123456789") == std::string_view::npos) {
    const int n = std::stoi(std::string(text));
    return n < count ? n : -1;
  }
  return byName(text);
}

std::string Hex(std::string_view bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  tavel::tools::PadOptions options;
  bool ta = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view value;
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
  if (isatty(STDIN_FILENO)) return tavel::tools::RunTypingPad(base, options);

  const bool unicode = IsUnicodeEncoding(options.encoding);
  int status = 0;
  std::string line;
  for (long number = 1; std::getline(std::cin, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Composer composer = base;
    std::u16string text;
    if (const auto bad = TypeKeys(composer, line, options.encoding, options.layout, text)) {
      std::fprintf(stderr, "tavel-type: line %ld: byte 0x%02x is no key of a US keyboard\n", number,
                   static_cast<unsigned>(*bad));
      status = 1;
      text.clear();
    }
    std::string out;
    if (unicode) {
      out = tavel::Utf16ToUtf8(text);
    } else {
      out = UnitsToBytes(text);
      if (options.hex) out = Hex(out);
    }
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  return std::fflush(stdout) == 0 ? status : 1;
}
