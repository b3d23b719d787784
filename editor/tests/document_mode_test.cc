/*
 * Checks ModeForPath against a table of paths. Paths whose extension or directory name holds txt,
 * htm, html or qtf, in any letter case, expect plain mode. Those ending in rtf, qrt or with no
 * extension expect rich mode.
 */
#include "editor/core/document_mode.h"

#include <gtest/gtest.h>

namespace tavel::editor {
namespace {

TEST(ModeForPath, PlainWhenThePathHoldsATextExtensionAnywhere) {
  const struct {
    const char* path;
    DocumentMode mode;
  } kCases[] = {
      {"/home/a/notes.HTML", DocumentMode::kPlain},
      {"report.txt.rtf", DocumentMode::kPlain},
      {"letter.qtf", DocumentMode::kPlain},
      {"page.htm", DocumentMode::kPlain},
      {"/srv/x.txtfiles/doc.rtf", DocumentMode::kPlain},
      {"letter.qrt", DocumentMode::kRich},
      {"letter.RTF", DocumentMode::kRich},
      {"Untitled", DocumentMode::kRich},
      {"txt", DocumentMode::kRich},
      {"notes.tx", DocumentMode::kRich},
  };
  // The path is streamed into the failure message so that a failing case names itself.
  for (const auto& c : kCases) EXPECT_EQ(ModeForPath(c.path), c.mode) << c.path;
}

}  // namespace
}  // namespace tavel::editor
