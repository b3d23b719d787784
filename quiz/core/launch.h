// Argument vectors for the programs the quiz author starts. Paths travel as single
// arguments, never through a shell.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavel::quiz {

// The exercise runner, looked for beside the quiz author's own program.
inline constexpr std::string_view kQuizRunnerName = "quizrun";

// The runner with the saved document as its one argument.
std::vector<std::string> RunnerArguments(const std::filesystem::path& program_folder,
                                         const std::filesystem::path& document_path);
// A second copy of the quiz author that opens a new document.
std::vector<std::string> NewCopyArguments(const std::filesystem::path& program);
// A second copy of the quiz author that opens `document_path`.
std::vector<std::string> OpenCopyArguments(const std::filesystem::path& program,
                                           const std::filesystem::path& document_path);

}  // namespace tavel::quiz
