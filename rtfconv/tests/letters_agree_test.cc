// The RTF converter and the text converter read every letter of the typing tables alike:
// each letter, alone and inside words, converted glyph by glyph through the run converter
// reads as the same Unicode text as the line conversion through the matrices gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/charset.h"
#include "matrix/convert.h"
#include "rtfconv/run_converter.h"
#include "tavel/one_byte_tamil.h"
#include "tavel/text.h"

namespace tavel::rtf {
namespace {

namespace fs = std::filesystem;

struct Encoding {
  std::string_view tag;
  const char* matrix;
  int table;
};

constexpr Encoding kTavel{"TAVL", "tavel_tamil.mtx", engine::kTavel};
constexpr Encoding kTscii{"TS17", "tscii17_tamil.mtx", engine::kTscii};
constexpr Encoding kTab{"TAB1", "TAB_Tamil.mtx", engine::kTab};
constexpr Encoding kQuorel6{"QOR6", "q6_tamil.mtx", engine::kQuorel6};

const MTX& Matrix(const char* file) {
  static std::map<std::string, MTX> cache;
  auto it = cache.find(file);
  if (it == cache.end()) {
    MTX m;
    const auto read = m.Read(fs::path(std::getenv("TAVEL_HOME")) / file);
    EXPECT_TRUE(read.ok()) << file;
    it = cache.emplace(file, std::move(m)).first;
  }
  return it->second;
}

std::u16string OneByteToUnicode(std::string_view bytes) {
  std::u16string out;
  for (const char b : bytes) out.push_back(UnicodeFromOneByteTamil(static_cast<unsigned char>(b)));
  return out;
}

// What the text converter makes of 8-bit text.
std::u16string ByMatrix(const Encoding& from, std::string_view text) {
  return OneByteToUnicode(ConvertLine(Matrix(from.matrix), Matrix("Unicode_s.mtx"), text, false, false));
}

// Reads the RTF text the run converter writes for the Unicode target: "\uN?" escapes,
// "\'hh" bytes and escaped or plain characters.
std::u16string FromRtfText(std::string_view rtf) {
  std::u16string out;
  for (size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] != '\\' || i + 1 >= rtf.size()) {
      out.push_back(static_cast<unsigned char>(rtf[i]));
    } else if (rtf[i + 1] == 'u') {
      const size_t end = rtf.find('?', i);
      out.push_back(static_cast<char16_t>(std::stoi(std::string(rtf.substr(i + 2, end - i - 2)))));
      i = end;
    } else if (rtf[i + 1] == '\'') {
      out.push_back(static_cast<char16_t>(std::stoi(std::string(rtf.substr(i + 2, 2)), nullptr, 16)));
      i += 3;
    } else {
      out.push_back(static_cast<unsigned char>(rtf[++i]));
    }
  }
  return out;
}

std::string Utf16Dump(const std::u16string& text) {
  std::string out;
  for (const char16_t ch : text) {
    if (!out.empty()) out.push_back(' ');
    AppendHexByte(out, static_cast<unsigned char>(ch >> 8));
    AppendHexByte(out, static_cast<unsigned char>(ch & 0xFF));
  }
  return out;
}

// Every letter of an encoding's table, alone and in words: after a consonant and before a
// dead consonant, before a letter with a prefix sign, and doubled.
std::vector<std::string> LettersAndWords(int table) {
  const std::string ka(engine::Spell('k', 'a', table));
  const std::string dead_m(engine::Spell('m', 'q', table));
  const std::string ko(engine::Spell('k', 'o', table));
  std::vector<std::string> texts;
  // The stand-alone vowel signs are no letters: the matrices leave a sign with no consonant
  // as the byte it was, which the run converter writes as the sign.
  constexpr int kBareSignRow = 32;
  for (int row = 0; row < kBareSignRow; ++row) {
    for (int column = 0; column < engine::kTableColumns; ++column) {
      const std::string letter(engine::Cell(row, column, table));
      if (letter.empty()) continue;
      for (std::string text : {letter, ka + letter + dead_m, letter + ko, letter + letter}) {
        texts.push_back(std::move(text));
      }
    }
  }
  return texts;
}

TEST(LettersAgree, RunConversionToUnicodeReadsAsTheTextConverter) {
  for (const Encoding& from : {kTavel, kTscii, kTab}) {
    for (const std::string& text : LettersAndWords(from.table)) {
      const auto rtf = ConvertRun(text, from.tag, kUnicodeTag);
      ASSERT_TRUE(rtf) << from.tag;
      EXPECT_EQ(Utf16Dump(FromRtfText(*rtf)), Utf16Dump(ByMatrix(from, text)))
          << from.tag << " " << HexDump(text);
    }
  }
}

// Between 8-bit encodings the two converters may spell a letter differently (a ligature
// glyph or consonant + sign), which the matrices do not both read; so the run converter's
// output in every target is read back to Unicode by the run converter and must be the
// letters the text converter reads in the source.
TEST(LettersAgree, RunConversionBetweenEncodingsKeepsTheLetters) {
  for (const Encoding& from : {kTavel, kTscii, kTab}) {
    for (const Encoding& to : {kTavel, kTscii, kTab, kQuorel6}) {
      if (from.tag == to.tag) continue;
      for (const std::string& text : LettersAndWords(from.table)) {
        const auto converted = ConvertRun(text, from.tag, to.tag);
        ASSERT_TRUE(converted);
        const auto read_back = ConvertRun(*converted, to.tag, kUnicodeTag);
        ASSERT_TRUE(read_back);
        EXPECT_EQ(Utf16Dump(FromRtfText(*read_back)), Utf16Dump(ByMatrix(from, text)))
            << from.tag << " -> " << to.tag << " " << HexDump(text) << " gave "
            << HexDump(*converted);
      }
    }
  }
}

}  // namespace
}  // namespace tavel::rtf
