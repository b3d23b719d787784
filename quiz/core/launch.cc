#include "quiz/core/launch.h"

namespace tavel::quiz {
namespace {

// A relative path beginning with "-" would be taken for an option ("-" alone means a new
// document to the quiz author), so it is spelled from the current folder.
std::string PathArgument(const std::filesystem::path& path) {
  std::string text = path.string();
  if (text.starts_with('-')) text.insert(0, "./");
  return text;
}

}  // namespace

std::vector<std::string> RunnerArguments(const std::filesystem::path& program_folder,
                                         const std::filesystem::path& document_path) {
  return {(program_folder / kQuizRunnerName).string(), PathArgument(document_path)};
}

std::vector<std::string> NewCopyArguments(const std::filesystem::path& program) {
  return {program.string(), "-"};
}

std::vector<std::string> OpenCopyArguments(const std::filesystem::path& program,
                                           const std::filesystem::path& document_path) {
  return {program.string(), PathArgument(document_path)};
}

}  // namespace tavel::quiz
