/*
 * Checks LineConverter against a plain reference search and checks the UTF-16 helpers. Convert
 * runs each line through a converter that compiles a machine and one that only walks the indexes,
 * and requires byte-equal results. Named encodings select the direct table paths. PlainSearch
 * spells out the longest-match row-by-row rules, and the randomised test holds every converter
 * policy and entry point to it. The UnicodeForms tests cover the byte order mark, the temporary
 * one-byte file and the restored high byte.
 */
#include "matrix/convert.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tavel/files.h"
#include "tavel/text.h"

namespace tavel {
namespace {

namespace fs = std::filesystem;

// Convert checks Compiled before this converter has seen any line, so with 0 the machine must
// already exist.
constexpr LineConverter::MachinePolicy kAlwaysCompile{.compileAfter = 0};
constexpr LineConverter::MachinePolicy kNeverCompile{.compileAfter = SIZE_MAX};

// Each int becomes one char, so bytes 0x80..0xFF are written without string escapes.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// Only the name is set; the tests below show that names alone choose the direct paths.
MTX Named(const char* name) {
  MTX m;
  m.encodingName = name;
  return m;
}

// Converts through a compiled machine and by walking the indexes; both must agree.
std::string Convert(const MTX& source, const MTX& target, std::string_view line, bool keepTags,
                    bool commaFix) {
  LineConverter compiled(source, target), walked(source, target);
  compiled.SetMachinePolicy(kAlwaysCompile);
  walked.SetMachinePolicy(kNeverCompile);
  const std::string out = walked.ConvertLine(line, keepTags, commaFix);
  EXPECT_TRUE(compiled.Compiled(keepTags));
  // Both outputs are compared as hex dumps, and the input line is dumped on failure.
  EXPECT_EQ(HexDump(compiled.ConvertLine(line, keepTags, commaFix)), HexDump(out)) << HexDump(line);
  return out;
}

TEST(ConvertLine, TavelToTscii17TakesTheDirectTables) {
  const MTX tavel = Named("Tavel Tamil");
  const MTX tscii = Named("TSCII 1.7 Tamil");
  LineConverter converter(tavel, tscii);
  ASSERT_EQ(converter.path(), LineConverter::Path::kTavelToTscii17);
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {Bytes({0x8A, 0xE3}), Bytes({0xB6})},                    // au vowel
      {Bytes({0x8A, 0x8D}), Bytes({0xB4, 0xB8})},              // o vowel, then the next letter
      {Bytes({0x8A}), Bytes({0xB4})},                          // at the end of the line
      {Bytes({0xE3}), Bytes({0xC7})},                          // F1 before F2
      {Bytes({0xA3}), Bytes({0xBB})},                          // F1 before F3, F4 and F5
      {Bytes({0x9A}), Bytes({0xB9})},                          // F1 before the two F2 entries
      {Bytes({0x81, 0xFE, 0xA7}), Bytes({0xAB, 0xA7, 0xCB})},  // F2, last entries included
      {Bytes({0x8E, 0x8F}), Bytes({0xB8, 0xA2, 0xB8, 0xA3})},  // F3, F4
      {Bytes({0xB3, 0x96, 0xB3}), Bytes({0xE0, 0xD0})},        // F5 with and without 96
      {Bytes({0xF1, 0x96, 0xF1, 0x41}), Bytes({0xEB, 0xDB, 0x41})},
      {Bytes({0xEC, 0x96, 0xEC, 0x41}), Bytes({0xEA, 0xDA, 0x41})},  // RRuu, RRu
      {"<b>a, b>\n", "<b>a, b>\n"},                                  // no tags, no comma fix here
  };
  for (const Case& c : cases) {
    // keepTags and commaFix are both on here, so the last case shows this path leaves '<' and '>'
    // untouched.
    EXPECT_EQ(HexDump(converter.ConvertLine(c.in, true, true)), HexDump(c.out)) << HexDump(c.in);
  }
}

TEST(ConvertLine, Tscii16ToTscii17ChangesOnlyTheOldIByte) {
  // Both 0xAD bytes become 0xFE; the '<', '>' and line break pass unchanged even with tags and
  // comma fix on.
  const std::string line = Bytes({0xAD, 0xB8, 0xA1, 0x20, 0xAD, 0x3C, 0x3E, 0x0A});
  EXPECT_EQ(
      HexDump(ConvertLine(Named("TSCII 1.6 Tamil"), Named("TSCII 1.7 Tamil"), line, true, true)),
      HexDump(Bytes({0xFE, 0xB8, 0xA1, 0x20, 0xFE, 0x3C, 0x3E, 0x0A})));
  // Other pairs with those names take the matrices.
  EXPECT_EQ(LineConverter(Named("TSCII 1.7 Tamil"), Named("Tavel Tamil")).path(),
            LineConverter::Path::kMatrix);
}

// Two small matrices for the letter path: "ka", "kaa", "ki" and a letter the target
// cannot write.
struct Pair {
  MTX source, target;
  Pair() {
    // The source window is two bytes, just enough for "kA" and "ki".
    source.maxCellLength = 2;
    target.undefinedTag = "<nd>";
    source.matrix[1][0] = "k";
    source.matrix[1][1] = "kA";
    source.matrix[1][2] = "ki";
    source.matrix[2][0] = "g";
    source.matrix[3][0] = "c";
    target.matrix[1][0] = "\xB8";
    target.matrix[1][1] = "\xB8\xA1";
    target.matrix[1][2] = "\xB8\xA2";
    target.matrix[2][0] = "";      // cannot be written: vanishes
    target.matrix[3][0] = "<nd>";  // marked undefined: the tag comes out
  }
};

TEST(ConvertLine, MatrixPathMapsLetterByLetter) {
  Pair p;
  struct Case {
    const char* what;
    bool keepTags, commaFix;
    std::string in, out;
  };
  // "kAk ki\n" traces as kA to B8 A1, k to B8, the space copied, then ki to B8 A2. With the comma
  // fix, "<b>" is copied and k becomes B8. Every '>' then turns into ',', the tag's included,
  // giving "<b," B8 ",". An unclosed '<' copies the rest of the line unconverted.
  const Case cases[] = {
      {"longest source cell", false, false, "kAk ki\n", "\xB8\xA1\xB8 \xB8\xA2\n"},
      {"empty target vanishes", false, false, "kgk", "\xB8\xB8"},
      {"undefined tag", false, false, "c", "<nd>"},
      {"tags kept", true, false, "<b>kA</b>", "<b>\xB8\xA1</b>"},
      {"tags converted", false, false, "<k>", "<\xB8>"},
      {"unclosed tag", true, false, "k<kA", "\xB8<kA"},
      {"comma fix", true, true, "<b>k>", "<b,\xB8,"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexDump(Convert(p.source, p.target, c.in, c.keepTags, c.commaFix)), HexDump(c.out))
        << c.what;
  }
}

TEST(ConvertLine, WindowLimitsTheCellsThatMatch) {
  Pair p;
  // Only "k" fits the window, so "kA" gives B8 and then the 'A', which has no one-byte cell,
  // copied as it is.
  p.source.maxCellLength = 1;  // "kA" and "ki" can no longer match
  EXPECT_EQ(HexDump(Convert(p.source, p.target, "kA", false, false)), HexDump("\xB8"
                                                                              "A"));
  // A matrix whose lengths were never computed passes the text through rather than
  // losing it.
  p.source.maxCellLength = 0;
  // With a window of 0 no cell can match, so every byte is copied.
  EXPECT_EQ(Convert(p.source, p.target, "kA ki\n", false, false), "kA ki\n");
}

TEST(ConvertLine, ReplacementsRunBeforeTheLetters) {
  Pair p;
  // A replacement length of 0 would skip the table entirely (see PlainSearch::Replace).
  p.source.maxReplaceLength = 2;
  p.source.replacement[0] = {"kI", "ki"};  // an alternative spelling
  // "kIk" becomes "kik", which converts to B8 A2 then B8.
  EXPECT_EQ(HexDump(Convert(p.source, p.target, "kIk", false, false)), HexDump("\xB8\xA2\xB8"));
  // The converter keeps its own copy: changing the matrix later changes nothing.
  LineConverter converter(p.source, p.target);
  // The converter was built before this change, so it still holds the "ki" replacement.
  p.source.replacement[0] = {"kI", "g"};
  EXPECT_EQ(HexDump(converter.ConvertLine("kI", false, false)), HexDump("\xB8\xA2"));
}

TEST(ConvertLine, LongOutputIsNeverCut) {
  Pair p;
  p.target.matrix[1][0] = std::string(49, 'x');
  const std::string line(4998, 'k');
  // 4998 bytes each become 49, giving 244,902 bytes, far beyond kMaxLineLength.
  EXPECT_EQ(Convert(p.source, p.target, line, false, false).size(), 4998u * 49u);
}

// The definition of the result: the row-by-row search, written as plainly as possible.
struct PlainSearch {
  // At each position, lengths are tried from the window down to 1, and for each length the rows in
  // order. The longest match therefore wins, then the earliest row. Replaced text is never
  // rescanned, because i moves past the match.
  static void Replace(const MTX& m, std::string& text, bool keepTags) {
    if (m.maxReplaceLength == 0) return;
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
      // A tag is copied through its closing '>'; without one, through the end of the text.
      if (keepTags && text[i] == '<') {
        size_t j = i;
        while (j < text.size() && text[j] != '>') out += text[j++];
        if (j < text.size()) out += text[j++];
        i = j;
        continue;
      }
      // The window is clipped to what remains, so substr never reads past the end.
      const size_t window = std::min<size_t>(m.maxReplaceLength, text.size() - i);
      bool hit = false;
      for (size_t len = window; len >= 1 && !hit; --len) {
        for (int row = 0; row < m.replaceRows; ++row) {
          // An empty text to find ends the row search, as SearchedReplaceRows does.
          if (m.replacement[row][0].empty()) break;
          if (m.replacement[row][0] == std::string_view(text).substr(i, len)) {
            out += m.replacement[row][1];
            i += len;
            hit = true;
            break;
          }
        }
      }
      if (!hit) out += text[i++];
    }
    text = out;
  }

  // Searches all 25 × 13 cells whatever the grid size: longest length first, then row order, then
  // column order, skipping empty cells.
  static CellMatch Find(const MTX& m, std::string_view text) {
    for (size_t len = text.size(); len >= 1; --len) {
      for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 13; ++column) {
          const std::string& cell = m.matrix[row][column];
          if (!cell.empty() && cell == text.substr(0, len)) {
            return CellMatch{static_cast<int>(len), row, column};
          }
        }
      }
    }
    return CellMatch{};
  }

  static std::string Convert(const MTX& s, const MTX& t, std::string line, bool keepTags,
                             bool commaFix) {
    Replace(s, line, keepTags);
    std::string out;
    size_t i = 0;
    while (i < line.size()) {
      if (keepTags && line[i] == '<') {
        size_t j = i;
        while (j < line.size() && line[j] != '>') out += line[j++];
        if (j < line.size()) out += line[j++];
        i = j;
        continue;
      }
      // substr takes at most maxCellLength bytes, fewer near the end of the line.
      const CellMatch m = Find(s, std::string_view(line).substr(i, s.maxCellLength));
      if (m.length > 0) {
        out += t.matrix[m.row][m.column];
        i += m.length;
      } else {
        out += line[i++];
      }
    }
    // The comma fix runs on the finished output, so '>' from tags, target cells and copied text
    // alike become ','.
    if (commaFix) {
      for (char& c : out) c = c == '>' ? ',' : c;
    }
    return out;
  }
};

// Random texts over a few bytes (line breaks included, which the UTF-16 form spells out),
// so that cells, replacement rows and lines share prefixes and collide often.
std::string RandomText(std::mt19937& random, int maxLength) {
  static const char alphabet[] = {'a', 'b', 'c', '<', '>', ' ', '\x80', '\xFF', '\r', '\n'};
  // The length is uniform in 0..maxLength, so empty texts occur.
  std::string s(std::uniform_int_distribution<int>(0, maxLength)(random), ' ');
  for (char& c : s) c = alphabet[std::uniform_int_distribution<int>(0, 9)(random)];
  return s;
}

MTX RandomMatrix(std::mt19937& random) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  // 26 and 14 are clamped to 25 and 13. A replaceRows of 0 leaves no row searched.
  MTX m(pick(0, 100), 2, 26, 14);
  // Cells are up to 4 bytes long, so a window of 0 to 5 both cuts cells short and exceeds them.
  m.maxCellLength = pick(0, 5);
  m.maxReplaceLength = pick(0, 4);
  // A cell is filled when pick(0, 10) falls in 0..density-1, a chance from 1/11 to 10/11; a filled
  // cell may still be empty text.
  const int density = pick(1, 10);
  for (auto& row : m.matrix) {
    for (auto& cell : row) {
      if (pick(0, 10) < density) cell = RandomText(random, 4);
    }
  }
  for (int row = 0; row < 100; ++row) {
    // An empty row, or a random empty text to find, cuts the searched rows short there.
    if (pick(0, 30) == 0) continue;  // leaves an empty row now and then
    m.replacement[row] = {RandomText(random, 3), RandomText(random, 3)};
  }
  return m;
}

TEST(ConvertLine, MachineAndWalkGiveExactlyWhatThePlainSearchGives) {
  // Converters that compile at once, never, after a few lines, or give up on the machine.
  const LineConverter::MachinePolicy policies[] = {
      kAlwaysCompile, kNeverCompile, {.compileAfter = 60}, {.compileAfter = 0, .maxStates = 3}};
  // The seed is fixed so that a failing round, printed with its number, repeats.
  std::mt19937 random(20261212);
  for (int round = 0; round < 600; ++round) {
    const MTX source = RandomMatrix(random);
    const MTX target = RandomMatrix(random);
    LineConverter converter(source, target);
    converter.SetMachinePolicy(policies[round % 4]);
    for (int line = 0; line < 12; ++line) {
      // Long lines too, which a machine runs as two halves.
      const std::string text = RandomText(random, line < 8 ? 40 : 120);
      // Bits 0 and 1 of the line number cycle through all four combinations of keepTags and
      // commaFix.
      const bool keepTags = (line & 1) != 0;
      const bool commaFix = (line & 2) != 0;
      const std::string plain = PlainSearch::Convert(source, target, text, keepTags, commaFix);
      ASSERT_EQ(HexDump(converter.ConvertLine(text, keepTags, commaFix)), HexDump(plain))
          << "round " << round << " line " << HexDump(text);
      // Both buffers start with the FF FE mark, so the appended UTF-16 must follow it exactly.
      std::string file = "\xFF\xFE", expected = file;
      converter.AppendLineAsUnicode(text, keepTags, commaFix, file);
      AppendLowBytesAsUnicode(plain, expected);
      ASSERT_EQ(HexDump(file), HexDump(expected)) << "round " << round << " line " << HexDump(text);
      // AppendLine must keep what the buffer already holds.
      std::string appended = "x";
      converter.AppendLine(text, keepTags, commaFix, appended);
      ASSERT_EQ(appended, "x" + plain);
      // The text as lines of a file: each converted on its own.
      std::string lines, linesAsUnicode;
      for (size_t start = 0; start < text.size();) {
        // end is one past the next '\n', or the text size when none is left. For "ab\ncd" that
        // gives 3, then min(npos, 4) + 1 = 5.
        const size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        const std::string one =
            PlainSearch::Convert(source, target, text.substr(start, end - start), keepTags, commaFix);
        lines += one;
        AppendLowBytesAsUnicode(one, linesAsUnicode);
        start = end;
      }
      std::string got, gotAsUnicode;
      converter.AppendLines(text, keepTags, commaFix, got);
      converter.AppendLinesAsUnicode(text, keepTags, commaFix, gotAsUnicode);
      ASSERT_EQ(HexDump(got), HexDump(lines)) << "round " << round << " lines " << HexDump(text);
      ASSERT_EQ(HexDump(gotAsUnicode), HexDump(linesAsUnicode)) << "round " << round;

      // Six bytes can exceed maxCellLength, so the whole matrix is searched. Row and column are
      // compared only when something matched.
      const CellMatch fast = source.FindCell(text.substr(0, 6));
      const CellMatch slow = PlainSearch::Find(source, text.substr(0, 6));
      ASSERT_EQ(fast.length, slow.length);
      if (slow.length > 0) {
        ASSERT_EQ(fast.row, slow.row);
        ASSERT_EQ(fast.column, slow.column);
      }
      std::string a = text, b = text;
      source.ApplyReplacements(a, keepTags);
      PlainSearch::Replace(source, b, keepTags);
      ASSERT_EQ(HexDump(a), HexDump(b));
    }
  }
}

TEST(UnicodeForms, ByteOrderMarkDecidesWhichByteIsKept) {
  // Both spell the units 0B95, 0BBE and 000A; only each unit's low byte is kept.
  const std::string le = Bytes({0xFF, 0xFE, 0x95, 0x0B, 0xBE, 0x0B, 0x0A, 0x00});
  const std::string be = Bytes({0xFE, 0xFF, 0x0B, 0x95, 0x0B, 0xBE, 0x00, 0x0A});
  EXPECT_EQ(HexDump(*Utf16ToLowBytes(le)), "95 BE 0A");
  EXPECT_EQ(Utf16ToLowBytes(be), Utf16ToLowBytes(le));
  // A trailing odd byte is dropped.
  EXPECT_EQ(HexDump(*Utf16ToLowBytes(le + "\x41")), "95 BE 0A");  // odd byte at the end
  // Long texts go sixteen units at a time, then one by one.
  std::string longLe = "\xFF\xFE", longBe = "\xFE\xFF", low;
  // 37 units make two blocks of sixteen plus 5 single units; the low bytes run from 0x80 to 0xEC
  // in steps of 3.
  for (int i = 0; i < 37; ++i) {
    const char b = static_cast<char>(0x80 + i * 3);
    longLe += {b, '\x0B'};
    longBe += {'\x0B', b};
    low += b;
  }
  EXPECT_EQ(HexDump(*Utf16ToLowBytes(longLe)), HexDump(low));
  EXPECT_EQ(HexDump(*Utf16ToLowBytes(longBe)), HexDump(low));
  // Without a byte order mark, and for empty input, there is no result.
  EXPECT_FALSE(Utf16ToLowBytes("\x95\x0B").has_value());
  EXPECT_FALSE(Utf16ToLowBytes("").has_value());
}

TEST(UnicodeForms, TemporaryOneByteFileLivesInTheTempFolderUntilDropped) {
  const fs::path dir = fs::temp_directory_path();
  const fs::path source = dir / "convert_test_unicode_source.txt";
  // A big-endian file holding 0B95 and 0041 has the low bytes 95 41.
  ASSERT_TRUE(WriteFileAtomically(source, Bytes({0xFE, 0xFF, 0x0B, 0x95, 0x00, 0x41})).ok());
  fs::path temp_path;
  {
    Result<TemporaryFile> temp = UnicodeToLowBytes(source);
    ASSERT_TRUE(temp.ok()) << temp.error().message;
    temp_path = temp->path();
    EXPECT_EQ(temp_path.parent_path(), dir);
    EXPECT_EQ(HexDump(*ReadWholeFile(temp_path)), "95 41");
  }
  EXPECT_FALSE(fs::exists(temp_path));

  ASSERT_TRUE(WriteFileAtomically(source, "plain text").ok());
  Result<TemporaryFile> refused = UnicodeToLowBytes(source);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, source.string() + " : File is not a Unicode Text File");
  fs::remove(source);
  // A missing source file fails too.
  EXPECT_FALSE(UnicodeToLowBytes(source).ok());
}

TEST(UnicodeForms, OutputRestoresTheHighByte) {
  const std::string line = Bytes({0x95, 0xBE, 0x20, 0x0A});
  // Here 95 and BE get the high byte 0B, while 20 and 0A get 00.
  EXPECT_EQ(HexDump(LowBytesToUnicode(line)), "95 0B BE 0B 20 00 0A 00");
  std::string file = "\xFF\xFE";
  AppendLowBytesAsUnicode(line, file);
  // The line break is written as CR LF, 0D 00 0A 00.
  EXPECT_EQ(HexDump(file), "FF FE 95 0B BE 0B 20 00 0D 00 0A 00");
  // A line read with its carriage return still gets one CR LF.
  file.clear();
  // The CR before the LF is not doubled.
  AppendLowBytesAsUnicode("a\r\n", file);
  EXPECT_EQ(HexDump(file), "61 00 0D 00 0A 00");
}

}  // namespace
}  // namespace tavel
