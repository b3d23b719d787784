// Random RTF through the whole conversion: font table, classification and every target.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rtfconv/glyph_records.h"
#include "rtfconv/rtf_document.h"

// The first byte chooses the target (its value mod 4), the record offset (its value divided by 4)
// and the brace check (its top bit); the rest of the input is the RTF.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavel::rtf;
  // Empty input has no control byte.
  if (size == 0) return 0;
  static constexpr std::string_view kTargets[] = {"TS17", "TAB1", "U_TA", "QOR6"};
  const std::string_view target = kTargets[data[0] % 4];
  const std::string_view rtf(reinterpret_cast<const char*>(data) + 1, size - 1);

  ConverterSettings settings;
  NoInstalledFonts installed;
  FontClassifier classifier(settings, installed);
  FontGrid grid;
  StringSource table_source(rtf);
  if (!LoadFontTable(table_source, grid, classifier, target)) return 0;
  // Every font converted from some encoding, so all records get exercised.
  size_t i = 0;
  // Each row is forced to a rotating record tag and marked "Y", so conversion exercises encodings
  // that ClassifyFont would never produce.
  for (FontRow& row : grid.rows()) {
    const auto records = AllEncodingRecords();
    const std::string_view tag = records[(i++ + data[0] / 4) % records.size()].tag;
    row.enc.assign(tag.begin(), tag.end());
    row.cnv = "Y";
  }
  // Each pass gets its own source over the same bytes. Results are ignored; only a crash counts.
  StringSource source(rtf);
  StringSink sink;
  ConversionOptions options;
  options.target_tag = std::string(target);
  options.check_braces = (data[0] & 0x80) != 0;
  (void)ConvertDocument(source, sink, grid, classifier, options);

  StringSource prepare_source(rtf);
  StringSink prepared;
  (void)PrepareRTF(prepare_source, prepared);
  return 0;
}
