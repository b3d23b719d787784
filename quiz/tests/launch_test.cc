/*
 * Checks the argument lists used to start the runner and second copies of the author program. Each
 * path stays one argument without shell quoting, and a path starting with "-" gets "./" in front
 * so the started program cannot take it for an option.
 */
#include "quiz/core/launch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavel::quiz {
namespace {

using Args = std::vector<std::string>;

TEST(LaunchTest, PathsTravelAsOneArgumentAndNeverAsOptions) {
  // Spaces and shell characters stay inside the single argument. The runner is looked up as
  // "quizrun" in the given folder.
  EXPECT_EQ(RunnerArguments("/opt/tavel/bin", "/home/u/my quiz; rm -rf ~.qtd"),
            (Args{"/opt/tavel/bin/quizrun", "/home/u/my quiz; rm -rf ~.qtd"}));
  EXPECT_EQ(RunnerArguments("/opt/tavel/bin", "-rf.qtd"),
            (Args{"/opt/tavel/bin/quizrun", "./-rf.qtd"}));
  // A lone "-" is the argument that Start reads as a request for a new document.
  EXPECT_EQ(NewCopyArguments("/opt/tavel/bin/qtutor"), (Args{"/opt/tavel/bin/qtutor", "-"}));
  EXPECT_EQ(OpenCopyArguments("/opt/tavel/bin/qtutor", "-.qtd"),
            (Args{"/opt/tavel/bin/qtutor", "./-.qtd"}));
  EXPECT_EQ(OpenCopyArguments("/opt/tavel/bin/qtutor", "\"quoted\" $(x).qtd"),
            (Args{"/opt/tavel/bin/qtutor", "\"quoted\" $(x).qtd"}));
}

}  // namespace
}  // namespace tavel::quiz
