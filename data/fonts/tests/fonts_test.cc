// The generated fonts, read back through FreeType the way the desktop reads them: every byte
// the character tables use has a visible glyph at both of its code points, different letters
// never share a glyph, and a line typed with the composer in each encoding is drawn to PNG
// for a look by eye.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <hb-ft.h>
#include <hb.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/charset.h"
#include "engine/composer.h"
#include "engine/typing.h"
#include "panel/fonts/font_installer.h"
#include "panel/fonts/font_pack.h"
#include "tavel/cp1252.h"

namespace te = tavel::engine;
namespace fs = std::filesystem;

namespace {

struct GeneratedFont {
  int encoding;
  std::string path;
  std::string family;
};

// Reads whitespace-separated triples of encoding, path and family from fonts.txt, so neither a
// path nor a family can hold a space, and reading stops at the first line that does not parse.
// Without TAVEL_FONT_DIR the list is empty, which EveryFamilyIsThere then reports as a failure.
std::vector<GeneratedFont> ListFonts() {
  const char* dir = std::getenv("TAVEL_FONT_DIR");
  std::vector<GeneratedFont> fonts;
  if (!dir) return fonts;
  std::ifstream in(fs::path(dir) / "fonts.txt");
  GeneratedFont f;
  while (in >> f.encoding >> f.path >> f.family) fonts.push_back(f);
  return fonts;
}

// Owns one FreeType library and at most one open face; copying is deleted because the destructor
// frees both handles.
class FreeType {
 public:
  FreeType() { FT_Init_FreeType(&lib_); }
  ~FreeType() {
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  FreeType(const FreeType&) = delete;
  FreeType& operator=(const FreeType&) = delete;

  // Closes any face already open before loading the new one; false when either loading or sizing
  // fails.
  bool Open(const std::string& path, int pixels) {
    if (face_) FT_Done_Face(face_);
    face_ = nullptr;
    return FT_New_Face(lib_, path.c_str(), 0, &face_) == 0 &&
           FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels)) == 0;
  }
  FT_Face face() const { return face_; }

  // Ink of a rendered glyph: the number of pixels with any coverage.
  int Ink(FT_UInt glyph) {
    // -1 on a load failure makes the callers' greater-than-zero checks fail just as an empty glyph
    // would.
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_RENDER) != 0) return -1;
    const FT_Bitmap& bm = face_->glyph->bitmap;
    int ink = 0;
    for (unsigned y = 0; y < bm.rows; ++y) {
      // Rows are stepped by pitch rather than width because a bitmap row can be padded past its
      // width.
      for (unsigned x = 0; x < bm.width; ++x) ink += bm.buffer[y * bm.pitch + x] != 0;
    }
    return ink;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

// Every byte the encoding's table uses, with the Unicode letters of the first cell that
// holds it alone (empty for bytes that only occur inside longer spellings).
std::map<unsigned char, std::u16string> TableBytes(int encoding) {
  std::map<unsigned char, std::u16string> bytes;
  for (int row = 0; row < te::kTableRows; ++row) {
    for (int col = 0; col < te::kTableColumns; ++col) {
      std::string_view cell = te::Cell(row, col, encoding);
      // try_emplace records every byte of the cell with an empty letter and never overwrites a
      // letter already given.
      for (char b : cell) bytes.try_emplace(static_cast<unsigned char>(b));
      // Only a cell holding a single byte, in a row not coded '^', gives that byte its letters;
      // the first such cell wins because later ones find the entry already filled.
      if (cell.size() == 1 && te::kConsonantCodes[static_cast<std::size_t>(row)] != '^') {
        auto& letter = bytes[static_cast<unsigned char>(cell[0])];
        if (letter.empty()) {
          letter = te::ToUnits(te::Cell(row, col, te::kUnicodeTamil), te::kUnicodeTamil,
                               te::kLayoutTavel);
        }
      }
    }
  }
  return bytes;
}

TEST(GeneratedFonts, EveryFamilyIsThere) {
  std::set<int> encodings;
  for (const auto& f : ListFonts()) encodings.insert(f.encoding);
  EXPECT_EQ(encodings, (std::set<int>{te::kTavel, te::kTscii, te::kTab, te::kTam, te::kQuorel6,
                                      te::kUnicodeTamil}));
}

// The installer picks a font's family by the start of its file name and keeps names of at
// most 31 characters; the desktop finds the font by its family name.
TEST(GeneratedFonts, FileAndFamilyNamesAreTheOnesProgramsLookFor) {
  // at() throws for an encoding missing from this map, so a new encoding in fonts.txt stops the
  // test until it gets a prefix.
  const std::map<int, std::string> prefix = {
      {te::kTscii, "TSC"}, {te::kTavel, "Tv_"},     {te::kTab, "TAB_"},
      {te::kTam, "TAM_"},  {te::kQuorel6, "AA_"}, {te::kUnicodeTamil, "TA_"}};
  FreeType ft;
  for (const auto& font : ListFonts()) {
    SCOPED_TRACE(font.path);
    const std::string file = fs::path(font.path).filename().string();
    EXPECT_LE(file.size(), 31u);
    EXPECT_TRUE(file.starts_with(prefix.at(font.encoding)));
    ASSERT_TRUE(ft.Open(font.path, 16));
    EXPECT_EQ(std::string(ft.face()->family_name), font.family);
    EXPECT_EQ(std::string(ft.face()->style_name), "Regular");
  }
}

TEST(GeneratedFonts, EveryTableByteDrawsAtBothCodePoints) {
  FreeType ft;
  for (const auto& font : ListFonts()) {
    if (font.encoding == te::kUnicodeTamil) continue;
    SCOPED_TRACE(font.path);
    ASSERT_TRUE(ft.Open(font.path, 32));
    std::map<FT_UInt, std::u16string> letterOfGlyph;
    for (const auto& [byte, letter] : TableBytes(font.encoding)) {
      // A byte can reach the font as the code point of the same number or as its Windows-1252
      // character; where the two differ, the font must map both to one glyph.
      const char32_t latin1 = byte;
      const char32_t windows = tavel::Cp1252ToUnicode(byte);
      const FT_UInt glyph = FT_Get_Char_Index(ft.face(), latin1);
      EXPECT_NE(glyph, 0u) << "byte " << int(byte) << " has no glyph";
      EXPECT_EQ(FT_Get_Char_Index(ft.face(), windows), glyph) << "byte " << int(byte);
      EXPECT_GT(ft.Ink(glyph), 0) << "byte " << int(byte) << " draws nothing";
      if (letter.empty()) continue;
      // emplace fails when the glyph was already seen; that passes only if the earlier byte drew
      // the same letters, so bytes of different letters may not share a glyph.
      auto [it, fresh] = letterOfGlyph.emplace(glyph, letter);
      EXPECT_TRUE(fresh || it->second == letter) << "byte " << int(byte) << " shares a glyph";
    }
  }
}

TEST(GeneratedFonts, UnicodeFontsCoverEveryTamilLetter) {
  FreeType ft;
  for (const auto& font : ListFonts()) {
    if (font.encoding != te::kUnicodeTamil) continue;
    SCOPED_TRACE(font.path);
    ASSERT_TRUE(ft.Open(font.path, 32));
    for (int row = 0; row < te::kTableRows; ++row) {
      for (int col = 0; col < te::kTableColumns; ++col) {
        for (char16_t u : te::ToUnits(te::Cell(row, col, te::kUnicodeTamil), te::kUnicodeTamil,
                                      te::kLayoutTavel)) {
          EXPECT_NE(FT_Get_Char_Index(ft.face(), u), 0u) << "U+" << std::hex << int(u);
        }
      }
    }
    // Printable ASCII from '!' to '~' must draw ink; the space is left out because it draws
    // nothing.
    for (char32_t c = 0x21; c < 0x7F; ++c) {
      EXPECT_GT(ft.Ink(FT_Get_Char_Index(ft.face(), c)), 0) << "Latin " << char(c);
    }
  }
}

// What the installer finds in TAVEL_HOME: one pack per family, read without an error, each
// font stored whole under its own file name.
TEST(GeneratedFonts, PacksHoldEachFamilyWhole) {
  const char* home = std::getenv("TAVEL_HOME");
  ASSERT_NE(home, nullptr);
  std::map<std::string, std::string> generated;
  for (const auto& font : ListFonts()) {
    std::ifstream in(font.path, std::ios::binary);
    // Each generated file is kept whole under its file name, the key a pack uses for its entries.
    generated[fs::path(font.path).filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::set<int> families;
  std::size_t packed = 0;
  for (const auto& entry : fs::directory_iterator(home)) {
    if (entry.path().extension() != ".fpk") continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::set<int> inPack;
    auto outcome = tavel::fonts::FontPackReader::Read(
        in, [&](const std::string& name, uint64_t size, std::istream& data) -> tavel::Status {
          // The callback must read exactly size bytes from data. generated[name] inserts an empty
          // string for a name that was never generated, so the comparison then fails and names the
          // entry.
          std::string bytes(size, '\0');
          data.read(bytes.data(), std::streamsize(size));
          EXPECT_EQ(bytes, generated[name]) << name;
          inPack.insert(tavel::fonts::FontFamily(name));
          ++packed;
          return tavel::Ok();
        });
    EXPECT_TRUE(outcome.errors.empty());
    EXPECT_EQ(outcome.fonts_read, outcome.header.count);
    // Every pack must hold fonts of exactly one family, and FontFamily must not return -1 for any
    // of them.
    ASSERT_EQ(inPack.size(), 1u);
    EXPECT_NE(*inPack.begin(), -1);
    EXPECT_TRUE(families.insert(*inPack.begin()).second) << "two packs of one family";
  }
  // One pack per family prefix, and as many packed entries as generated files.
  EXPECT_EQ(families.size(), std::size(tavel::fonts::kFamilyPrefixes));
  EXPECT_EQ(packed, generated.size());
}

// A grey image, black ink on white.
struct Canvas {
  int width, height;
  std::vector<unsigned char> pixels;
  // Row-major, one byte per pixel, starting all white at 255.
  Canvas(int w, int h) : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), 255) {}

  // bitmap_left and bitmap_top place the bitmap relative to the pen and the baseline; the top
  // counts upward, so it is subtracted while rows run downward. Pixels falling outside the canvas
  // are dropped.
  void Draw(const FT_GlyphSlot slot, int penX, int baseline) {
    const FT_Bitmap& bm = slot->bitmap;
    for (unsigned y = 0; y < bm.rows; ++y) {
      for (unsigned x = 0; x < bm.width; ++x) {
        int px = penX + slot->bitmap_left + int(x), py = baseline - slot->bitmap_top + int(y);
        if (px < 0 || py < 0 || px >= width || py >= height) continue;
        auto& p = pixels[std::size_t(py) * std::size_t(width) + std::size_t(px)];
        // Taking the minimum lets overlapping glyphs only darken: coverage 200 on white gives 55,
        // and a second glyph of coverage 100 over it leaves 55.
        p = static_cast<unsigned char>(std::min<int>(p, 255 - bm.buffer[y * bm.pitch + x]));
      }
    }
  }

  bool WritePng(const fs::path& path) const {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, where the structures are freed, the file is
    // closed and false returned.
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      std::fclose(out);
      return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      png_write_row(png, pixels.data() + std::size_t(y) * std::size_t(width));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0;
  }
};

// Words typed on the Tavel phonetic layout: prefix vowel signs, grantha letters, clusters,
// the aytham and the long vowels all occur.
constexpr std::string_view kSampleKeys =
    "vaNakkam thamiz kai koo theen jaati sri jinn huu naan nanRi kowthaari q";

TEST(GeneratedFonts, SampleLinePerFontIsDrawn) {
  const char* samples = std::getenv("TAVEL_FONT_SAMPLES");
  ASSERT_NE(samples, nullptr);
  fs::create_directories(samples);
  FreeType ft;
  for (const auto& font : ListFonts()) {
    SCOPED_TRACE(font.path);
    te::Composer composer;
    std::u16string typed;
    // TypeKeys returns an empty optional when every key was typed.
    ASSERT_FALSE(
        te::TypeKeys(composer, kSampleKeys, font.encoding, te::kLayoutTavel, typed).has_value());
    ASSERT_TRUE(ft.Open(font.path, 40));
    Canvas canvas(1900, 70);
    int pen = 10, ink = 0;
    const int baseline = 50;
    if (font.encoding == te::kUnicodeTamil) {
      // Unicode text needs the shaper, as every Unicode program uses it.
      hb_font_t* hb = hb_ft_font_create_referenced(ft.face());
      hb_buffer_t* buf = hb_buffer_create();
      hb_buffer_add_utf16(buf, reinterpret_cast<const uint16_t*>(typed.data()),
                          int(typed.size()), 0, -1);
      hb_buffer_guess_segment_properties(buf);
      hb_shape(hb, buf, nullptr, 0);
      unsigned n = 0;
      hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
      hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
      for (unsigned i = 0; i < n; ++i) {
        ASSERT_EQ(FT_Load_Glyph(ft.face(), info[i].codepoint, FT_LOAD_RENDER), 0);
        // The hb-ft font gives offsets and advances in 64ths of a pixel; HarfBuzz's y offset
        // points up, so it is subtracted from the baseline.
        canvas.Draw(ft.face()->glyph, pen + pos[i].x_offset / 64, baseline - pos[i].y_offset / 64);
        // Counts only glyphs that drew rows, so spaces add nothing to the more than 20 that are
        // required.
        ink += ft.face()->glyph->bitmap.rows > 0;
        pen += pos[i].x_advance / 64;
      }
      hb_buffer_destroy(buf);
      hb_font_destroy(hb);
    } else {
      // 8-bit text reaches programs as the Windows-1252 characters of its bytes, unshaped.
      for (unsigned char b : te::UnitsToBytes(typed)) {
        // Each byte is looked up through its Windows-1252 character, the way an 8-bit program
        // hands it to the font.
        FT_UInt glyph = FT_Get_Char_Index(ft.face(), tavel::Cp1252ToUnicode(b));
        EXPECT_NE(glyph, 0u) << "byte " << int(b);
        ASSERT_EQ(FT_Load_Glyph(ft.face(), glyph, FT_LOAD_RENDER), 0);
        canvas.Draw(ft.face()->glyph, pen, baseline);
        ink += ft.face()->glyph->bitmap.rows > 0;
        // FreeType's advance is likewise in 64ths of a pixel.
        pen += int(ft.face()->glyph->advance.x / 64);
      }
    }
    EXPECT_GT(ink, 20);
    EXPECT_TRUE(canvas.WritePng(fs::path(samples) / (fs::path(font.path).stem().string() + ".png")));
  }
}

}  // namespace
