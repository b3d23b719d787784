// Conversion speed on a large generated document against copying the same bytes through
// the same block reader.
#include <benchmark/benchmark.h>

#include <string>

#include "rtfconv/rtf_document.h"

namespace tavel::rtf {
namespace {

// Counts the bytes and discards them, so the timings cover the work that produces output and not
// writing it anywhere.
class CountingSink final : public ByteSink {
 public:
  Status Write(std::string_view bytes) override {
    written += bytes.size();
    return Ok();
  }
  size_t written = 0;
};

// About 8 MB: paragraphs alternating Tavel text (escaped bytes, quote words, ligatures)
// and English text, with formatting groups as word processors write them.
const std::string& LargeDocument() {
  // The document is built once, on the first call, and shared by every benchmark. The loop adds
  // paragraph pairs until the text reaches 8 MiB, so the final size is slightly over that.
  static const std::string doc = [] {
    std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fnil Tv_Kambar;}}\n"
        "{\\colortbl;\\red0\\green0\\blue0;}\n";
    const std::string tamil =
        "\\'8d\\lquote \\'9c\\'92\\'a5\\'99 \\'8a\\'e3\\'ae\\'96 \\'8e\\'8f\\'bd{\\b \\'c6\\'cc}\\'d2 ";
    while (rtf.size() < 8 * 1024 * 1024) {
      rtf += "\\pard\\plain\\f1\\fs24 ";
      for (int i = 0; i < 8; ++i) rtf += tamil;
      rtf += "\\par\n\\pard\\plain\\f0 The quick brown fox {\\i jumps} over the lazy dog.\\par\n";
    }
    rtf += "}";
    return rtf;
  }();
  return doc;
}

void BM_ConvertDocument(benchmark::State& state, const char* target) {
  const std::string& doc = LargeDocument();
  ConverterSettings settings;
  NoInstalledFonts installed;
  FontClassifier classifier(settings, installed);
  // The grid and the font table are rebuilt in each iteration, so loading the table is part of the
  // measured time. Each source is new because reading consumes it.
  for (auto _ : state) {
    FontGrid grid;
    StringSource table(doc);
    (void)LoadFontTable(table, grid, classifier, target);
    StringSource source(doc);
    CountingSink sink;
    ConversionOptions options;
    options.target_tag = target;
    auto report = ConvertDocument(source, sink, grid, classifier, options);
    // A failed conversion marks the benchmark as skipped and shows the converter's message.
    if (!report) state.SkipWithError(report.error().message.c_str());
    benchmark::DoNotOptimize(sink.written);
  }
  // Reporting iterations times the input size makes the rates comparable across the three
  // benchmarks.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
// The same benchmark runs once for each target tag.
BENCHMARK_CAPTURE(BM_ConvertDocument, ToTscii, "TS17")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertDocument, ToUnicode, "U_TA")->Unit(benchmark::kMillisecond);

void BM_PlainCopyThroughReader(benchmark::State& state) {
  const std::string& doc = LargeDocument();
  for (auto _ : state) {
    StringSource source(doc);
    CountingSink sink;
    (void)CopyThroughReader(source, sink);
    benchmark::DoNotOptimize(sink.written);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_PlainCopyThroughReader)->Unit(benchmark::kMillisecond);

// The same copy, but token by token through the RTF tokenizer.
void BM_TokenCopy(benchmark::State& state) {
  const std::string& doc = LargeDocument();
  for (auto _ : state) {
    StringSource source(doc);
    CountingSink sink;
    RtfLexer lexer(source);
    while (true) {
      auto token = lexer.Next();
      // Stops at the end token or on a lexer error. Each token's raw bytes are written, so the
      // output is the input copied back.
      if (!token || token->kind == TokenKind::kEnd) break;
      (void)sink.Write(token->raw);
    }
    benchmark::DoNotOptimize(sink.written);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_TokenCopy)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavel::rtf
