// The editor window's decisions: fonts and names by encoding, the size box, the ruler.
#include <gtest/gtest.h>

#include "editor/core/qedit_choices.h"

namespace tavel::editor {
namespace {

// Each row gives one encoding number's four expected font names. Encodings 1, 2, 3 and 5 have
// fonts. Encoding 5 alone has an empty activation font. Every other number tried, including 0, -1
// and 99, gets empty names in all four columns. The rich and plain columns go through DocumentFont
// in each mode, and the other two come from FontsForEncoding.
TEST(QeditChoices, FontsFollowTheEncodingAndTheMode) {
  struct Case {
    int encoding;
    std::string_view rich, plain, findReplace, activation;
  };
  const Case cases[] = {
      {1, "Serenka", "Orvella", "Tavel-Text", "Serenka"},
      {2, "TSCu_Serenka", "TSCu_Orvella", "TSCu_Orvella", "TSCu_Serenka"},
      {3, "TAB_Serenka", "TAB_Orvella", "TAB_Orvella", "TAB_Serenka"},
      {5, "AA_Pomira", "AA_Tilvane", "Quorel-Fixed", ""},
      {4, "", "", "", ""},
      {6, "", "", "", ""},
      {0, "", "", "", ""},
      {-1, "", "", "", ""},
      {99, "", "", "", ""},
  };
  for (const Case& c : cases) {
    // The loop checks every row from the same lines, so the trace is what tells a failure's
    // encoding.
    SCOPED_TRACE(c.encoding);
    EXPECT_EQ(DocumentFont(c.encoding, DocumentMode::kRich), c.rich);
    EXPECT_EQ(DocumentFont(c.encoding, DocumentMode::kPlain), c.plain);
    EXPECT_EQ(FontsForEncoding(c.encoding).findReplace, c.findReplace);
    EXPECT_EQ(FontsForEncoding(c.encoding).activation, c.activation);
  }
}

TEST(QeditChoices, EncodingNamesAndCaption) {
  EXPECT_EQ(EncodingName(1), "Tavel");
  EXPECT_EQ(EncodingName(2), "TSCII");
  EXPECT_EQ(EncodingName(3), "TAB");
  EXPECT_EQ(EncodingName(5), "Quorel");
  // The others keep the name shown before.
  EXPECT_EQ(EncodingName(4), std::nullopt);
  EXPECT_EQ(EncodingName(6), std::nullopt);
  EXPECT_EQ(DocumentCaption("/home/u/Documents/letter.rtf"), "letter.rtf - Quorel Editor");
  EXPECT_EQ(DocumentCaption("Untitled"), "Untitled - Quorel Editor");
}

TEST(QeditChoices, SizeBoxKeepsItsRange) {
  struct Case {
    long long typed;
    FontSizeChoice expected;
  };
  // The rows trace the clamp to 1..1638. 1639 and 2000 are applied as 1638, and -5 as 1, each with
  // outOfRange set. 0 is neither applied nor flagged.
  const Case cases[] = {
      {0, {false, false, 0}},        // not a number, or nothing typed yet: ignored
      {1, {true, false, 1}},     {12, {true, false, 12}},      {1638, {true, false, 1638}},
      {1639, {true, true, 1638}}, {2000, {true, true, 1638}}, {-5, {true, true, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const FontSizeChoice got = ChooseFontSize(c.typed);
    EXPECT_EQ(got.apply, c.expected.apply);
    EXPECT_EQ(got.outOfRange, c.expected.outOfRange);
    // The size is checked only when the choice applies, so the row for 0 says nothing about the
    // size it carries.
    if (c.expected.apply) {
      EXPECT_EQ(got.size, c.expected.size);
    }
  }
}

TEST(QeditChoices, RulerMarkersGiveBackTheIndentsTheyShow) {
  constexpr int kWidth = 600;
  constexpr int kGrab = 5;  // half an 11 pixel marker
  const Indents cases[] = {{0, 0, 0}, {36, 18, 0}, {72, -36, 24}, {10, 5, 100}, {200, 0, 3}};
  // Each round trip places the markers from the indents, then drops each marker where it was
  // placed. It must give back the same indents, even for the negative left indent and the right
  // indent of 100.
  for (const Indents& in : cases) {
    SCOPED_TRACE(testing::Message() << in.first << "/" << in.left << "/" << in.right);
    const MarkerPositions at = PlaceMarkers(in, kWidth);
    const Indents first = DropFirstIndent(in, at, kGrab);
    EXPECT_EQ(first.first, in.first);
    EXPECT_EQ(first.left, in.left);
    EXPECT_EQ(DropLeftIndent(in, at.left, kGrab).left, in.left);
    EXPECT_EQ(DropRightIndent(in, at.right, kGrab, kWidth).right, in.right);
  }
}

TEST(QeditChoices, RulerPlacesAndDropsByItsFormulas) {
  // The left marker stands at first plus left. For 30 + 15 = 45 points, 45 * 4/3 is 60 pixels,
  // plus 2 gives 62.
  const MarkerPositions at = PlaceMarkers({30, 15, 12}, 400);
  EXPECT_EQ(at.first, 42);              // trunc(30 * 4/3) + 2
  EXPECT_EQ(at.left, 62);               // trunc(45 * 4/3) + 2
  EXPECT_EQ(at.right, 400 - 24 - 6);    // width - trunc(18 * 4/3) - 6
  // Moving the first line's marker keeps the other lines where they were on the page.
  const Indents moved = DropFirstIndent({30, 15, 12}, {82, 62, 0}, 5);
  // Dropping at x 82 with a grab of 5 gives a first indent of 60. The left indent then becomes 45
  // - 60 = -15, so first plus left stays at the 45 points the left marker showed before.
  EXPECT_EQ(moved.first, 60);           // trunc((82 + 5 - 6) * 3/4)
  EXPECT_EQ(moved.first + moved.left, 45);
}

TEST(QeditChoices, PlainTextCoding) {
  // The file's bytes overrule the encoding only when they show another coding. ASCII keeps the
  // encoding's coding. A valid UTF-8 sequence is read as UTF-8 under encoding 2, and bytes that
  // are not valid UTF-8 stay bytes under encoding 6.
  EXPECT_EQ(CodingForEncoding(2), PlainCoding::kBytes);
  EXPECT_EQ(CodingForEncoding(6), PlainCoding::kUtf8);
  EXPECT_EQ(CodingForFile("abc", 2), PlainCoding::kBytes);
  EXPECT_EQ(CodingForFile("abc", 6), PlainCoding::kUtf8);
  EXPECT_EQ(CodingForFile("\xe0\xae\xb5", 2), PlainCoding::kUtf8);  // Unicode Tamil stays Unicode
  EXPECT_EQ(CodingForFile("\xb8\xa1", 6), PlainCoding::kBytes);     // TSCII bytes stay bytes
}

}  // namespace
}  // namespace tavel::editor
