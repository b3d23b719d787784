// Throughput of whole-file conversion between TSCII 1.7 and Unicode through the shipped
// matrices, in the form the text file converter runs it: blocks of whole lines, UTF-16 on
// the Unicode side. The text is TAVEL_BENCH_TEXT when set (a TSCII 1.7 file), otherwise a
// generated sample; the Unicode side is TAVEL_BENCH_UTF16 when set (UTF-16 with its
// byte-order mark), otherwise the text converted. --sample_out=PATH writes the sample and
// exits, so that other tools can be timed on the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "matrix/convert.h"
#include "tavel/files.h"

namespace {

namespace fs = std::filesystem;

tavel::MTX Load(const char* file) {
  tavel::MTX m;
  const char* home = std::getenv("TAVEL_HOME");
  if (home == nullptr || !m.Read(fs::path(home) / file).ok()) {
    std::fprintf(stderr, "cannot read %s from TAVEL_HOME\n", file);
    std::exit(1);
  }
  return m;
}

// Words of two to seven TSCII letters drawn from every letter of the matrix, with spaces,
// some ASCII punctuation and lines of about 70 bytes: roughly 8 MB.
std::string SampleText() {
  const tavel::MTX tscii = Load("tscii17_tamil.mtx");
  std::vector<std::string> letters;
  for (int row = 0; row < tavel::MTX::kMatrixRows; ++row) {
    for (int column = 0; column < tavel::MTX::kMatrixColumns; ++column) {
      const std::string& cell = tscii.CellText(row, column);
      if (!cell.empty() && cell != tscii.undefinedTag) letters.push_back(cell);
    }
  }
  std::mt19937 random(42);
  std::string text;
  size_t line = 0;
  while (text.size() < 8u << 20) {
    const int n = std::uniform_int_distribution<int>(2, 7)(random);
    for (int i = 0; i < n; ++i) text += letters[random() % letters.size()];
    if (random() % 10 == 0) text += ',';
    line += n * 2 + 1;
    if (line > 70) {
      text += '\n';
      line = 0;
    } else {
      text += ' ';
    }
  }
  text += '\n';
  return text;
}

const std::string& Text() {
  static const std::string text = [] {
    const char* path = std::getenv("TAVEL_BENCH_TEXT");
    if (path == nullptr) return SampleText();
    tavel::Result<std::string> content = tavel::ReadWholeFile(path);
    if (!content) {
      std::fprintf(stderr, "%s\n", content.error().message.c_str());
      std::exit(1);
    }
    return std::move(content).value();
  }();
  return text;
}

// Calls `each` with every line of `text`, line feed included.
template <typename F>
void Lines(std::string_view text, F&& each) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    each(text.substr(start, end - start));
    start = end;
  }
}

// Calls `each` with blocks of whole lines of about 64 KB, as the text file converter reads
// them.
template <typename F>
void Blocks(std::string_view text, F&& each) {
  constexpr size_t kMost = 64 << 10;
  while (!text.empty()) {
    size_t n = text.size();
    if (n > kMost) {
      const size_t lf = text.substr(0, kMost).rfind('\n');
      n = lf == std::string_view::npos ? std::min(text.size(), text.find('\n') + 1) : lf + 1;
    }
    each(text.substr(0, n));
    text.remove_prefix(n);
  }
}

void BM_Tscii17ToUnicode(benchmark::State& state) {
  tavel::LineConverter converter(Load("tscii17_tamil.mtx"), Load("Unicode_s.mtx"));
  const std::string& text = Text();
  std::string file;
  file.reserve(text.size() * 6);
  for (auto _ : state) {
    file.assign("\xFF\xFE");
    Blocks(text, [&](std::string_view lines) {
      converter.AppendLinesAsUnicode(lines, false, false, file);
    });
    benchmark::DoNotOptimize(file.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Tscii17ToUnicode)->Unit(benchmark::kMillisecond);

void BM_UnicodeToTscii17(benchmark::State& state) {
  const tavel::MTX tscii = Load("tscii17_tamil.mtx");
  const tavel::MTX unicode = Load("Unicode_s.mtx");
  // The UTF-16 file the other direction writes.
  std::string utf16 = "\xFF\xFE", low;
  if (const char* path = std::getenv("TAVEL_BENCH_UTF16")) {
    tavel::Result<std::string> content = tavel::ReadWholeFile(path);
    if (!content || !tavel::Utf16ToLowBytes(*content)) {
      std::fprintf(stderr, "%s: not a UTF-16 file with a byte-order mark\n", path);
      std::exit(1);
    }
    utf16 = std::move(content).value();
  } else {
    tavel::LineConverter to_unicode(tscii, unicode);
    Lines(Text(), [&](std::string_view line) {
      to_unicode.ConvertLine(line, false, false, low);
      tavel::AppendLowBytesAsUnicode(low, utf16);
    });
  }
  tavel::LineConverter converter(unicode, tscii);
  std::string file;
  file.reserve(Text().size() * 2);
  for (auto _ : state) {
    file.clear();
    const std::optional<std::string> one_byte = tavel::Utf16ToLowBytes(utf16);
    Blocks(*one_byte,
           [&](std::string_view lines) { converter.AppendLines(lines, false, false, file); });
    benchmark::DoNotOptimize(file.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf16.size()));
}
BENCHMARK(BM_UnicodeToTscii17)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--sample_out=", 13) == 0) {
      const tavel::Status written = tavel::WriteFileAtomically(argv[i] + 13, SampleText());
      if (!written) std::fprintf(stderr, "%s\n", written.error().message.c_str());
      return written ? 0 : 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
