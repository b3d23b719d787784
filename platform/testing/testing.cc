/*
 * Process and folder helpers for tests. ChildProcess::Start spawns a program found through $PATH,
 * with its standard output on a pipe. ReadLine buffers that output and hands it out line by line,
 * and Wait reaps the process once. PrivateSessionBus and PrivateXServer each start a daemon
 * through ChildProcess, read the address or display number it prints, and export it in the
 * environment. Their ChildProcess kills the daemon on destruction. TempDir makes a mkdtemp folder
 * and removes it with its contents.
 */
#include "platform/testing/testing.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "tavel/files.h"

extern char** environ;

namespace tavel::testing {

Result<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv) {
  if (argv.empty()) return Error{"no program given"};
  int fds[2];
  // Both ends are close-on-exec, so no other spawned program inherits them. The dup2 onto standard
  // output makes a copy without that flag, and that copy is the only end the child keeps.
  if (pipe2(fds, O_CLOEXEC) != 0) return Error{SystemErrorText(errno)};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawnp returns an error number rather than setting errno, for example ENOENT when the
  // program is not found.
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or ReadLine would never see end of file after the child
  // exits.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return Error{argv[0] + ": " + SystemErrorText(rc)};
  }
  return ChildProcess(pid, fds[0]);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      out_fd_(std::exchange(other.out_fd_, -1)),
      buffer_(std::move(other.buffer_)) {}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    // A child still running at destruction is killed and reaped. After a Wait, pid_ is -1 and this
    // step is skipped.
    kill(pid_, SIGKILL);
    Wait();
  }
  if (out_fd_ >= 0) close(out_fd_);
}

std::string ChildProcess::ReadLine(int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Lines already buffered are returned first. One read may bring several lines or part of one,
    // and the rest stays in buffer_ for the next call.
    size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (out_fd_ < 0 || left.count() <= 0) return {};
    pollfd p{out_fd_, POLLIN, 0};
    // The poll wait shrinks to what is left of the deadline. A 5000 ms call therefore returns
    // empty after about five seconds in total, even if partial lines keep arriving.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
    char chunk[512];
    ssize_t n = read(out_fd_, chunk, sizeof chunk);
    if (n <= 0) return {};
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

void ChildProcess::Signal(int signal_number) {
  if (pid_ > 0) kill(pid_, signal_number);
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  // Retries only when a signal interrupts the wait. pid_ is cleared either way, so a second Wait
  // returns -1.
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  // Example: a child killed by SIGKILL (9) gives 137, and a normal exit gives its exit code.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

Result<PrivateSessionBus> PrivateSessionBus::Start() {
  auto daemon = ChildProcess::Start({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                     "--print-address=1"});
  if (!daemon) return daemon.error();
  // --print-address=1 makes the daemon write its address to descriptor 1, which is the pipe read
  // here. Up to ten seconds are allowed.
  std::string address = daemon->ReadLine(10000);
  if (address.empty()) return Error{"dbus-daemon printed no address"};
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  return PrivateSessionBus(std::move(*daemon), address);
}

Result<PrivateXServer> PrivateXServer::Start() {
  // -displayfd lets the server pick a free display and tell us its number.
  auto server = ChildProcess::Start({"Xvfb", "-displayfd", "1", "-nolisten", "tcp",
                                     "-screen", "0", "640x480x24"});
  if (!server) return server.error();
  std::string number = server->ReadLine(15000);
  if (number.empty()) return Error{"Xvfb did not start"};
  // With -displayfd 1, Xvfb prints the display number it chose, such as "99", which becomes ":99".
  std::string display = ":" + number;
  setenv("DISPLAY", display.c_str(), 1);
  return PrivateXServer(std::move(*server), display);
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavel-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (path_.empty()) return;
  // A test may have taken its own rights away to see a write fail.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::Write(std::string_view name, std::string_view content) const {
  const auto file = path_ / name;
  (void)WriteFileAtomically(file, content);
  return file;
}

std::string TempDir::Read(std::string_view name) const {
  auto bytes = ReadWholeFile(path_ / name);
  return bytes ? *bytes : std::string("<unreadable>");
}

}  // namespace tavel::testing
