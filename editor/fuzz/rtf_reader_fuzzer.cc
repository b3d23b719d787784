// Random RTF through the reader; the sink checks that what it is told stays consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "editor/core/rtf_reader.h"

namespace {

using namespace tavel::editor;

// Aborts on any breach, so the fuzzer records the input as a crash. A breach is a font index
// outside the announced table, an empty text run, a size below one half-point, or more than 64 tab
// stops.
class CheckingSink final : public RichTextSink {
 public:
  void Fonts(const std::vector<FontInfo>& fonts, int defaultFont) override {
    // Remembers the table size for Check. Until Fonts is called it stays 0, so any run naming a
    // font of 0 or above aborts.
    fonts_ = fonts.size();
    if (defaultFont < -1 || defaultFont >= static_cast<int>(fonts_)) std::abort();
  }
  void Text(std::u16string_view text, const CharFormat& format) override {
    if (text.empty()) std::abort();
    Check(format);
  }
  void InsertPicture(const Picture&, const CharFormat& format) override { Check(format); }
  void EndParagraph(const ParagraphFormat& format) override {
    if (format.tabStops.size() > 64) std::abort();
  }
  // The final paragraph is held to the same tab-stop limit as every other paragraph.
  void EndDocument(const ParagraphFormat& format, bool) override { EndParagraph(format); }

 private:
  void Check(const CharFormat& format) const {
    if (format.font < -1 || format.font >= static_cast<int>(fonts_)) std::abort();
    if (format.halfPoints < 1) std::abort();
  }
  size_t fonts_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavel::rtf::StringSource source(std::string_view(reinterpret_cast<const char*>(data), size));
  CheckingSink sink;
  auto report = ReadRtf(source, sink);
  if (!report) std::abort();  // a string never fails to read
  (void)report->Message();
  return 0;
}
