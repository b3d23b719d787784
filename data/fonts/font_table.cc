// Prints, as JSON, what every byte of the 8-bit Tamil encodings means, straight from the
// engine's character tables, so that the font generator never keeps a copy of them:
// each non-empty cell of encodings 1..5 with its bytes and the Unicode letters of the same
// cell, and the Windows-1252 character of every byte.
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/charset.h"
#include "tavel/cp1252.h"

namespace {

void PrintBytes(std::string_view bytes) {
  std::printf("[");
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::printf("%s%u", i ? "," : "", static_cast<unsigned char>(bytes[i]));
  }
  std::printf("]");
}

}  // namespace

int main() {
  namespace te = tavel::engine;
  std::printf("{\n\"cp1252\": [");
  for (int b = 0; b < 256; ++b) {
    std::printf("%s%u", b ? "," : "",
                static_cast<unsigned>(tavel::Cp1252ToUnicode(static_cast<unsigned char>(b))));
  }
  std::printf("],\n\"encodings\": {");
  const int encodings[] = {te::kTavel, te::kTscii, te::kTab, te::kTam, te::kQuorel6};
  bool firstEncoding = true;
  for (int enc : encodings) {
    std::printf("%s\n\"%d\": {\"name\": \"%s\", \"cells\": [", firstEncoding ? "" : ",", enc,
                std::string(te::EncodingName(enc)).c_str());
    firstEncoding = false;
    bool firstCell = true;
    for (int row = 0; row < te::kTableRows; ++row) {
      for (int col = 0; col < te::kTableColumns; ++col) {
        std::string_view bytes = te::Cell(row, col, enc);
        if (bytes.empty()) continue;
        std::u16string letters = te::ToUnits(te::Cell(row, col, te::kUnicodeTamil),
                                             te::kUnicodeTamil, te::kLayoutTavel);
        std::printf("%s\n {\"row\": \"%c\", \"col\": \"%c\", \"bytes\": ", firstCell ? "" : ",",
                    te::kConsonantCodes[static_cast<std::size_t>(row)],
                    te::kVowelCodes[static_cast<std::size_t>(col)]);
        firstCell = false;
        PrintBytes(bytes);
        std::printf(", \"unicode\": [");
        for (std::size_t i = 0; i < letters.size(); ++i) {
          std::printf("%s%u", i ? "," : "", static_cast<unsigned>(letters[i]));
        }
        std::printf("]}");
      }
    }
    std::printf("]}");
  }
  std::printf("\n}}\n");
  return std::ferror(stdout) ? 1 : 0;
}
