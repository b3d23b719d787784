/*
 * Tests FontGrid, the per-document list of fonts with their detected encoding, substitute font and
 * convert flag. The fixture adds three fonts by number and classifies them once for the Unicode
 * target. It uses a FontClassifier that sees no installed fonts, so the results depend on the
 * settings and the font names alone. The cases then reclassify for another target, change
 * encodings through the menu names, save the list into ConverterSettings, or add WordArt fonts.
 */
#include <gtest/gtest.h>

#include "rtfconv/font_grid.h"

namespace tavel::rtf {
namespace {

class FontGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid_.AddFont(0, "Times New Roman");
    grid_.AddFont(1, "Tv_Kambar");
    grid_.AddFont(2, "TSC_Avarangal");
    grid_.ClassifyFonts(classifier_, "U_TA");
  }
  ConverterSettings settings_;
  NoInstalledFonts installed_;
  FontClassifier classifier_{settings_, installed_};
  FontGrid grid_;
};

// rows refers to the grid's own vector, so after reclassifying for TAB1 it shows the new
// substitutes. A font with no Tamil encoding gets an empty tag and an empty convert flag.
TEST_F(FontGridTest, ClassifiesAndReclassifiesForANewTarget) {
  const auto& rows = grid_.rows();
  EXPECT_EQ(rows[0].enc, "");
  EXPECT_EQ(rows[0].cnv, "");
  EXPECT_EQ(rows[1].enc, "TAVL");
  EXPECT_EQ(rows[1].subst_font, "TSCu_Serenka");
  EXPECT_EQ(rows[1].cnv, "Y");
  EXPECT_EQ(rows[2].enc, "TS17");

  grid_.ClassifyFonts(classifier_, "TAB1");
  EXPECT_EQ(rows[1].subst_font, "TAB_Serenka");
  EXPECT_EQ(rows[2].subst_font, "TAB_Serenka");
}

// Menu names map to four-letter tags. Choosing ASCII clears both the substitute and the convert
// flag. A false return leaves the row as it was, including a row number beyond the grid.
TEST_F(FontGridTest, EncodingMenuSetsTagsAndAsciiClearsTheRow) {
  EXPECT_TRUE(grid_.SetEncoding(1, "Tharagai"));
  EXPECT_EQ(grid_.rows()[1].enc, "THAR");
  EXPECT_EQ(grid_.rows()[1].cnv, "Y");
  EXPECT_TRUE(grid_.SetEncoding(1, "ASCII"));
  EXPECT_EQ(grid_.rows()[1].enc, "ASCI");
  EXPECT_EQ(grid_.rows()[1].subst_font, "");
  EXPECT_EQ(grid_.rows()[1].cnv, "");
  // Disabled items and unknown rows change nothing.
  EXPECT_FALSE(grid_.SetEncoding(2, "Bamini"));
  EXPECT_FALSE(grid_.SetEncoding(2, "Vikatan"));
  EXPECT_FALSE(grid_.SetEncoding(9, "Tavel"));
  EXPECT_EQ(grid_.rows()[2].enc, "TS17");
  EXPECT_EQ(EncodingMenu().size(), 13u);
}

// One typeface entry is saved for the ASCII font and one substitution for each distinct converted
// name, giving 1 + 2 = 3. The duplicate Tv_Kambar at number 3 adds nothing. Only the TAB column of
// a substitution is filled for the TAB1 target.
TEST_F(FontGridTest, SaveFontListAddsEachFontOnce) {
  grid_.SetEncoding(0, "ASCII");
  grid_.AddFont(3, "Tv_Kambar");  // a second entry of the same font
  grid_.ClassifyFonts(classifier_, "TAB1");
  // The ASCII choice is repeated after reclassifying so that row 0 carries it when saved.
  grid_.SetEncoding(0, "ASCII");
  EXPECT_EQ(grid_.SaveFontList(settings_, "TAB1"), 3);
  ASSERT_EQ(settings_.typefaces.size(), 1u);
  EXPECT_EQ(settings_.typefaces[0].font_name, "Times New Roman");
  EXPECT_EQ(settings_.typefaces[0].encoding, "ASCI");
  ASSERT_EQ(settings_.font_substitutions.size(), 2u);
  EXPECT_EQ(settings_.font_substitutions[0].src_font, "Tv_Kambar");
  EXPECT_EQ(settings_.font_substitutions[0].tab_font, "TAB_Serenka");
  EXPECT_EQ(settings_.font_substitutions[0].tscu_font, "");
  // A second save finds every name already stored, so it adds nothing.
  EXPECT_EQ(grid_.SaveFontList(settings_, "TAB1"), 0);
  EXPECT_EQ(settings_.font_substitutions.size(), 2u);
}

// Number 198 is taken, so the WordArt font gets 199. A font with no Tamil encoding still joins the
// grid, but with an empty convert flag.
TEST_F(FontGridTest, WordArtFontsTakeTheFirstFreeNumberFrom198) {
  grid_.AddFont(198, "Arial");
  const FontRow& row = grid_.AddWordArtFont("Tv_Valli", classifier_, "TS17");
  EXPECT_EQ(row.fid, 199);
  EXPECT_EQ(row.enc, "TAVL");
  EXPECT_EQ(row.subst_font, "TSCu_Serenka");
  EXPECT_EQ(grid_.AddWordArtFont("Arial Black", classifier_, "TS17").cnv, "");
}

}  // namespace
}  // namespace tavel::rtf
