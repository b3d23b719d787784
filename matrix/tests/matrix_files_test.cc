// The shipped matrix files: generated from the engine's tables, and good for converting
// every letter there and back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "engine/charset.h"
#include "matrix/convert.h"
#include "matrix/encoding_table.h"
#include "matrix/tools/mtxgen/generate.h"
#include "tavel/files.h"
#include "tavel/text.h"

namespace tavel {
namespace {

namespace fs = std::filesystem;

fs::path SourceFolder() { return fs::path(std::getenv("TAVEL_SOURCE_DIR")) / "data" / "matrices"; }

const MTX& Shipped(const std::string& file) {
  static std::map<std::string, MTX> cache;
  auto it = cache.find(file);
  if (it == cache.end()) {
    MTX m;
    Result<MtxReadReport> read = m.Read(fs::path(std::getenv("TAVEL_HOME")) / file);
    EXPECT_TRUE(read.ok()) << file;
    if (read.ok()) {
      EXPECT_TRUE(read->problems.empty()) << file << ": " << read->problems[0];
    }
    it = cache.emplace(file, std::move(m)).first;
  }
  return it->second;
}

TEST(MatrixFiles, CommittedFilesAreWhatTheGeneratorWrites) {
  std::set<std::string> generated;
  for (const mtxgen::MatrixFile& file : mtxgen::GenerateMatrices()) {
    generated.insert(file.fileName);
    Result<std::string> committed = ReadWholeFile(SourceFolder() / file.fileName);
    ASSERT_TRUE(committed.ok()) << file.fileName << " is missing; run mtxgen data/matrices";
    EXPECT_EQ(*committed, *file.mtx.Serialize())
        << file.fileName << " differs from the generator; run mtxgen data/matrices";
  }
  for (const auto& entry : fs::directory_iterator(SourceFolder())) {
    if (entry.path().extension() == ".mtx") {
      EXPECT_TRUE(generated.count(entry.path().filename().string()))
          << entry.path() << " is not generated";
    }
  }
}

// The converters offer every encoding of their table; one whose matrix is not shipped must
// say why, so that they list it as unavailable instead of failing when it is chosen.
TEST(MatrixFiles, EveryEncodingOfTheTableIsShippedOrSaysWhyNot) {
  const fs::path home = std::getenv("TAVEL_HOME");
  for (const ConverterEncoding& e : ConverterEncodings()) {
    if (e.matrixFile.empty()) continue;
    const bool shipped = fs::is_regular_file(home / e.matrixFile);
    if (e.unshipped.empty()) {
      EXPECT_TRUE(shipped) << Number(e.id) << ": " << e.matrixFile << " is named but not shipped";
    } else {
      EXPECT_FALSE(shipped) << Number(e.id) << ": " << e.matrixFile << " is shipped but marked unavailable";
    }
  }
}

TEST(MatrixFiles, NamesAreTheOnesTheConvertersLookFor) {
  const std::pair<const char*, const char*> names[] = {{"roman.mtx", "Default Roman"},
                                                       {"tavel_tamil.mtx", "Tavel Tamil"},
                                                       {"tscii17_tamil.mtx", "TSCII 1.7 Tamil"},
                                                       {"tscii16_tamil.mtx", "TSCII 1.6 Tamil"},
                                                       {"q6_tamil.mtx", "Quorel 6 & 7 Tamil"},
                                                       {"TAB_Tamil.mtx", "TAB"},
                                                       {"Unicode_s.mtx", "Unicode_Tamil"},
                                                       {"kanian.mtx", "Kanian"},
                                                       {"TAM_Tamil.mtx", "TAM"},
                                                       {"tavel_roman.mtx", "Roman"}};
  for (const auto& [file, name] : names) {
    EXPECT_NE(Shipped(file).encodingName.find(name), std::string::npos) << file;
  }
  // "TAB" is found by a search for the text in every name.
  for (const char* file : {"TAM_Tamil.mtx", "tavel_tamil.mtx", "Unicode_s.mtx", "kanian.mtx"}) {
    EXPECT_EQ(Shipped(file).encodingName.find("TAB"), std::string::npos) << file;
  }
}

// The matrices agree with the typing tables letter for letter.
TEST(MatrixFiles, LettersAreTheEngineSpellings) {
  const std::pair<const char*, int> files[] = {
      {"tavel_tamil.mtx", engine::kTavel}, {"tscii17_tamil.mtx", engine::kTscii},
      {"TAB_Tamil.mtx", engine::kTab},     {"TAM_Tamil.mtx", engine::kTam},
      {"q6_tamil.mtx", engine::kQuorel6},  {"Unicode_s.mtx", engine::kUnicodeTamil},
      {"roman.mtx", engine::kRomanised}};
  for (const auto& [file, encoding] : files) {
    const MTX& m = Shipped(file);
    EXPECT_EQ(m.CellText(1, 4), engine::Spell('k', 'u', encoding)) << file;
    EXPECT_EQ(m.CellText(23, 6), engine::Spell('x', 'e', encoding)) << file;
    EXPECT_EQ(m.CellText(24, 0), engine::Spell('W', 'a', encoding)) << file;
    EXPECT_EQ(m.CellText(0, 12), engine::Spell('a', 'q', encoding)) << file;
    EXPECT_EQ(m.CellText(17, 12), engine::Spell('R', 'q', encoding)) << file;
  }
  EXPECT_EQ(HexDump(Shipped("tscii17_tamil.mtx").CellText(1, 9)), "A6 B8 A1");
  EXPECT_EQ(HexDump(Shipped("tscii16_tamil.mtx").CellText(0, 2)), "AD");
}

// The letters that cannot come back from Tavel through the fixed Tavel -> TSCII 1.7 tables:
// those tables write the au length mark as the La glyph C7 (the same picture in TSCII
// fonts), and ngu, nguu, nju, njuu as the consonant with the grantha u signs. The TSCII
// matrix reads both forms, so Tavel -> TSCII -> Tavel is exact; TSCII -> Tavel -> TSCII
// gives these letters in that other spelling.
bool ThroughTavelToTscii(const std::string& from, const std::string& to, int row, int column) {
  if (from != "tscii17_tamil.mtx" || to != "tavel_tamil.mtx") return false;
  return (column == 11 && row >= 1 && row <= 23) ||
         ((row == 2 || row == 4) && (column == 4 || column == 5));
}

// Each letter of one matrix converted to another and back comes back unchanged, through
// compiled machines (which every pair of shipped matrices gets) and by walking the indexes.
TEST(MatrixFiles, EveryLetterRoundTrips) {
  const char* files[] = {"tavel_tamil.mtx", "tscii17_tamil.mtx", "TAB_Tamil.mtx",
                         "TAM_Tamil.mtx",   "Unicode_s.mtx",     "tavel_roman.mtx",
                         "q6_tamil.mtx",    "kanian.mtx",        "tscii16_tamil.mtx"};
  for (const size_t compileAfter : {size_t{0}, SIZE_MAX}) {
    for (const std::string from : files) {
      for (const std::string to : files) {
        if (from == to) continue;
        const MTX& a = Shipped(from);
        const MTX& b = Shipped(to);
        LineConverter there(a, b), back(b, a);
        there.SetMachinePolicy({.compileAfter = compileAfter});
        back.SetMachinePolicy({.compileAfter = compileAfter});
        if (compileAfter == 0) {
          for (LineConverter* c : {&there, &back}) {
            const bool matrixPath = c->path() == LineConverter::Path::kMatrix;
            EXPECT_EQ(c->Compiled(false), matrixPath) << from << " -> " << to;
            EXPECT_EQ(c->Compiled(true), matrixPath) << from << " -> " << to;
          }
        }
        std::string line;
        for (int row = 0; row < MTX::kMatrixRows; ++row) {
          for (int column = 0; column < MTX::kMatrixColumns; ++column) {
            const std::string& letter = a.CellText(row, column);
            if (letter.empty() || letter == a.undefinedTag) continue;
            const std::string converted = there.ConvertLine(letter, false, false);
            const std::string returned = back.ConvertLine(converted, false, false);
            if (ThroughTavelToTscii(from, to, row, column)) {
              // Still the same letter: reading it once more gives the Tavel spelling again.
              EXPECT_EQ(HexDump(there.ConvertLine(returned, false, false)), HexDump(converted));
              continue;
            }
            EXPECT_EQ(HexDump(returned), HexDump(letter))
                << from << " -> " << to << " row " << row << " column " << column << " via "
                << HexDump(converted);
            line += letter + " ";
          }
        }
        // Whole lines too: letters separated by spaces do not run into each other.
        EXPECT_EQ(back.ConvertLine(there.ConvertLine(line, false, false), false, false), line)
            << from << " -> " << to;
      }
    }
  }
}

TEST(MatrixFiles, AlternativeSpellingsAreNormalised) {
  const MTX& unicode = Shipped("Unicode_s.mtx");
  const MTX& tscii = Shipped("tscii17_tamil.mtx");
  const MTX& tavel = Shipped("tavel_tamil.mtx");
  struct Case {
    const MTX* from;
    const MTX* to;
    std::string in, out;
  };
  const Case cases[] = {
      // sri with SHA, kau with its two parts, ko and koo with theirs (one-byte Unicode)
      {&unicode, &tavel, "\xB6\xCD\xB0\xC0", "\xFD"},
      {&unicode, &tavel, "\x95\xC6\xD7", "\x97\x8D\xE3"},
      {&unicode, &tavel, "\x95\xC6\xBE \x95\xC7\xBE", "\x97\x8D\x91 \xFE\x8D\x91"},
      // TSCII 1.6's i, and ti written with the sign
      {&tscii, &unicode, "\xAD\xBC\xA2", "\x87\x9F\xBF"},
      {&tscii, &unicode, "\xB9\xA4", "\x99\xC1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexDump(ConvertLine(*c.from, *c.to, c.in, false, false)), HexDump(c.out))
        << HexDump(c.in);
  }
  // The fixed Tavel -> TSCII path and the matrices agree on every letter but the ones the
  // fixed tables spell differently (see ThroughTavelToTscii).
  EXPECT_EQ(HexDump(ConvertLine(tavel, tscii, "\xEC\x96 \x9A\x94", false, false)), "EA 20 B9 A4");
}

// Kanian letters taken from its glyph classes, and Unicode text through it and back.
TEST(MatrixFiles, KanianFollowsItsGlyphClasses) {
  const MTX& kanian = Shipped("kanian.mtx");
  const MTX& unicode = Shipped("Unicode_s.mtx");
  struct Case {
    std::string unicode, kanian;
  };
  const Case cases[] = {
      {"\x95", "\xB4"},              // ka
      {"\x95\xCD", "\xA1"},          // k
      {"\x95\xC1", "\xDE"},          // ku
      {"\xAA\xC2", "\xBD\xDB"},      // puu: consonant + uu sign
      {"\xA3\xC2", "\xE1\xDA"},      // Nuu: u-form + lengthening mark
      {"\x9F\xBF", "\xDC"},          // Ti
      {"\x95\xCC", "\xD7\xB4\xC4"},  // kau
      {"\xB8\xCD\xB0\xC0", "\xFB"},  // sri
      {"\x95\xCD\xB7", "\xA1\xF8"},  // ksha
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexDump(ConvertLine(unicode, kanian, c.unicode, false, false)), HexDump(c.kanian));
    EXPECT_EQ(HexDump(ConvertLine(kanian, unicode, c.kanian, false, false)), HexDump(c.unicode));
  }
}

}  // namespace
}  // namespace tavel
