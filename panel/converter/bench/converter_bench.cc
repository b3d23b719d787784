// Throughput of encoding detection and of whole-file conversion, the latter next to the
// line conversion alone on the same text so that the cost of the file layer shows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "matrix/convert.h"
#include "matrix/mtx.h"
#include "panel/converter/detect.h"
#include "panel/converter/file_converter.h"

namespace {

namespace fs = std::filesystem;
using namespace tavel;

// A folder for the benchmark's files, removed at the end.
struct ScratchFolder {
  fs::path path = fs::temp_directory_path() / ("tavel-conv-bench-" + std::to_string(std::random_device{}()));
  ScratchFolder() { fs::create_directories(path); }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

const fs::path& Scratch() {
  static const ScratchFolder folder;
  return folder.path;
}

// Text in the encoding of `mtx`: its letters, in random order, in lines of about 70 bytes.
std::string TextOf(const MTX& mtx, size_t bytes) {
  std::vector<std::string> cells;
  for (const auto& row : mtx.matrix) {
    for (const auto& cell : row) {
      if (!cell.empty() && cell != mtx.undefinedTag) cells.push_back(cell);
    }
  }
  std::mt19937 rng(7);
  std::string text;
  size_t line = 0;
  while (text.size() < bytes) {
    const std::string& cell = cells[rng() % cells.size()];
    text += cell;
    line += cell.size();
    if (rng() % 5 == 0) text += ' ', ++line;
    if (line > 70) text += '\n', line = 0;
  }
  text += '\n';
  return text;
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The shipped TSCII 1.7 and TAB matrices when the home folder has them (a conversion through
// both matrices), otherwise two small stand-ins.
struct Pair {
  fs::path source, target;
  MTX sourceMtx, targetMtx;
  Pair() {
    const char* home = std::getenv("TAVEL_HOME");
    fs::path h = home ? home : "";
    source = h / "tscii17_tamil.mtx";
    target = h / "TAB_Tamil.mtx";
    if (!home || !sourceMtx.Read(source) || !targetMtx.Read(target)) {
      source = Scratch() / "a.mtx";
      target = Scratch() / "b.mtx";
      MTX a, b;
      a.encodingName = "Stand-in A";
      b.encodingName = "Stand-in B";
      for (int r = 1; r < 24; ++r) {
        for (int c = 0; c < 13; ++c) {
          a.matrix[r][c] = std::string(1, static_cast<char>(0x80 + r)) + static_cast<char>(0xA0 + c);
          b.matrix[r][c] = std::string(1, static_cast<char>(0xC0 + c)) + static_cast<char>(0x80 + r);
        }
      }
      a.maxCellLength = b.maxCellLength = 2;
      a.Write(source);
      b.Write(target);
      sourceMtx.Read(source);
      targetMtx.Read(target);
    }
  }
};

const Pair& Matrices() {
  static const Pair pair;
  return pair;
}

constexpr size_t kFileBytes = 32 << 20;

const std::string& LargeText() {
  static const std::string text = TextOf(Matrices().sourceMtx, kFileBytes);
  return text;
}

void BM_DetectLineEncoding(benchmark::State& state) {
  const std::string& text = LargeText();
  const std::string_view all(text.data(), 8 << 20);
  for (auto _ : state) {
    for (size_t pos = 0; pos < all.size(); pos += kDetectReadBytes) {
      benchmark::DoNotOptimize(DetectLineEncoding(all.substr(pos, kDetectReadBytes)));
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * all.size()));
}
BENCHMARK(BM_DetectLineEncoding);

// Detection looks at no more than 502 reads of 998 bytes; with lines longer than that it
// looks at all of them.
void BM_DetectFileEncoding(benchmark::State& state) {
  const fs::path file = Scratch() / "detect.txt";
  std::string head = LargeText().substr(0, kDetectReadBytes * kDetectMaxReads);
  std::replace(head.begin(), head.end(), '\n', ' ');
  WriteFile(file, head);
  for (auto _ : state) {
    auto id = DetectFileEncoding(file);
    if (!id || *id == ConverterId::kNone) state.SkipWithError("detection failed");
    benchmark::DoNotOptimize(id);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * head.size()));
}
BENCHMARK(BM_DetectFileEncoding);

void BM_ConvertLinesOnly(benchmark::State& state) {
  const std::string& text = LargeText();
  LineConverter conv(Matrices().sourceMtx, Matrices().targetMtx);
  std::string out;
  for (auto _ : state) {
    size_t total = 0;
    for (size_t pos = 0; pos < text.size();) {
      size_t end = text.find('\n', pos);
      end = end == std::string::npos ? text.size() : end + 1;
      conv.ConvertLine(std::string_view(text).substr(pos, end - pos), true, false, out);
      total += out.size();
      pos = end;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ConvertLinesOnly)->Unit(benchmark::kMillisecond);

void BM_ConvertFile(benchmark::State& state) {
  const fs::path in = Scratch() / "in.txt", out = Scratch() / "out.txt";
  WriteFile(in, LargeText());
  TextFileConverter conv(Scratch());
  conv.sourceMatrix = Matrices().source.string();
  conv.targetMatrix = Matrices().target.string();
  for (auto _ : state) {
    if (!conv.ConvertFile(in, out).lastResult) state.SkipWithError("conversion failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * LargeText().size()));
}
BENCHMARK(BM_ConvertFile)->Unit(benchmark::kMillisecond);

}  // namespace
