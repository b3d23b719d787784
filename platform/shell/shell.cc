#include "platform/shell/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "tavel/files.h"

namespace tavel::platform {
namespace fs = std::filesystem;
namespace {

// Finds a program the way execvp would, but before forking, where allocation is safe.
Result<fs::path> ResolveProgram(const fs::path& program) {
  if (program.empty()) return Error{SystemErrorText(ENOENT)};
  if (program.native().find('/') != std::string::npos) return program;
  const char* path_variable = getenv("PATH");
  std::string_view dirs = path_variable ? path_variable : "/usr/local/bin:/usr/bin:/bin";
  int first_error = ENOENT;
  while (true) {
    size_t colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    fs::path candidate = fs::path(dir.empty() ? "." : std::string(dir)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (errno == EACCES) first_error = EACCES;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return Error{program.string() + ": " + SystemErrorText(first_error)};
}

// Starts argv detached (the intermediate child exits at once, so no zombie is left for
// the caller to reap) and reports a failed exec through a close-on-exec pipe.
Status Spawn(const fs::path& program, const std::vector<std::string>& arguments) {
  auto resolved = ResolveProgram(program);
  if (!resolved) return resolved.error();
  std::vector<std::string> strings;
  strings.push_back(program.string());
  strings.insert(strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  const std::string path = resolved->string();

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return Error{SystemErrorText(errno)};
  pid_t child = fork();
  if (child < 0) {
    int error = errno;
    close(report[0]);
    close(report[1]);
    return Error{SystemErrorText(error)};
  }
  if (child == 0) {
    // Only async-signal-safe calls from here on: the caller may have other threads.
    setsid();
    if (fork() != 0) _exit(0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(path.c_str(), argv.data());
    int error = errno;
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int exec_error = 0;
  ssize_t n;
  while ((n = read(report[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (n == static_cast<ssize_t>(sizeof exec_error)) {
    return Error{program.string() + ": " + SystemErrorText(exec_error)};
  }
  return Ok();
}

}  // namespace

bool IsAddress(std::string_view target) {
  // scheme ":" with a scheme of two or more letters, digits, '+', '-', '.'
  size_t colon = target.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!alpha(target[0])) return false;
  for (char c : target.substr(1, colon - 1)) {
    if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

Status OpenWithDesktop(std::string_view target) {
  std::string argument(target);
  if (!IsAddress(target)) {
    std::error_code error;
    fs::path path = fs::absolute(fs::path(argument), error);
    if (error || !fs::exists(path, error)) {
      return Error{argument + ": " + SystemErrorText(ENOENT)};
    }
    // Absolute, so that a name beginning with '-' cannot pass for an option.
    argument = path.string();
  }
  return Spawn("xdg-open", {argument});
}

Status StartProgram(const fs::path& program, const std::vector<std::string>& arguments) {
  return Spawn(program, arguments);
}

}  // namespace tavel::platform
