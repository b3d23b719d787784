/*
 * Checks the generated help material against the engine. The first test builds each layout's chart
 * with MakeKeyChart and looks up rows by key to compare what a key types alone and after the
 * chart's consonant key. The second test compares the committed help page under TAVEL_SOURCE_DIR
 * with what HelpPage() returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/charset.h"
#include "panel/help/key_chart.h"
#include "tavel/files.h"

namespace tavel::help {
namespace {

// Linear search that returns the first row for `key`, or nullptr when the chart has no such row.
// The pointer aims into chart.rows, so it is only valid while that chart lives.
const KeyChartRow* Row(const KeyChart& chart, char key) {
  auto it = std::find_if(chart.rows.begin(), chart.rows.end(), [key](const KeyChartRow& r) { return r.key == key; });
  return it == chart.rows.end() ? nullptr : &*it;
}

TEST(KeyChartTest, ChartsShowWhatTheEngineTypes) {
  const struct {
    int layout;
    char consonantKey;
    char key;
    const char* alone;
    const char* after;
  } cases[] = {
      {engine::kLayoutTamil99, 'h', 'a', "அ", "க"}, {engine::kLayoutTamil99, 'h', 'q', "ஆ", "கா"},
      {engine::kLayoutTamil99, 'h', 's', "இ", "கி"}, {engine::kLayoutTamil99, 'h', 'j', "ப", "கப"},
      {engine::kLayoutTavel, 'k', 'a', "அ", "க"},    {engine::kLayoutTavel, 'k', 'A', "ஆ", "கா"},
  };
  for (const auto& c : cases) {
    // The chart is rebuilt for every case, so two cases on the same layout build it twice.
    const KeyChart chart = MakeKeyChart(c.layout);
    EXPECT_EQ(chart.consonantKey, c.consonantKey) << c.layout;
    const KeyChartRow* row = Row(chart, c.key);
    ASSERT_NE(row, nullptr) << c.layout << " " << c.key;
    EXPECT_EQ(row->alone, c.alone) << c.layout << " " << c.key;
    EXPECT_EQ(row->afterConsonant, c.after) << c.layout << " " << c.key;
    EXPECT_EQ(Row(chart, '1'), nullptr) << "keys that type themselves are left out";
  }
}

// The committed page is what the generator makes from the engine of this build.
TEST(HelpPageTest, CommittedPageIsUpToDate) {
  // The test runner has to set this variable. The ASSERT stops the test here rather than building
  // a path from a null pointer.
  const char* source = std::getenv("TAVEL_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  auto committed = ReadWholeFile(std::filesystem::path(source) / "data/help/t2ksehelp.htm");
  ASSERT_TRUE(committed) << committed.error().message;
  // The page is compared with == inside EXPECT_TRUE, so a mismatch prints only the regenerate hint
  // and not both whole pages.
  EXPECT_TRUE(*committed == HelpPage())
      << "regenerate with build/release/panel/help/tavel-helpgen data/help/t2ksehelp.htm";
}

}  // namespace
}  // namespace tavel::help
