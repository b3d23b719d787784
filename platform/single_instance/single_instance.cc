#include "platform/single_instance/single_instance.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/paths/paths.h"
#include "tavel/files.h"

namespace tavel::platform {

std::filesystem::path SingleInstance::LockFile(std::string_view name) {
  if (const char* runtime = getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
    return std::filesystem::path(runtime) / (std::string(name) + ".lock");
  }
  // The shared temp folder: the user id keeps users apart.
  return TempFolder() / (std::string(name) + "-" + std::to_string(getuid()) + ".lock");
}

Result<SingleInstance> SingleInstance::Acquire(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) {
    return Error{"Invalid lock name \"" + std::string(name) + "\""};
  }
  const std::filesystem::path file = LockFile(name);
  // Close-on-exec: the programs this one starts must not inherit (and keep) the lock.
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Error{file.string() + ": " + SystemErrorText(errno)};
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || !S_ISREG(st.st_mode)) {
    close(fd);
    return Error{file.string() + ": belongs to another user"};
  }
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return SingleInstance(fd, true);
  const int error = errno;
  close(fd);
  if (error == EWOULDBLOCK) return SingleInstance(-1, false);
  return Error{file.string() + ": " + SystemErrorText(error)};
}

SingleInstance::SingleInstance(SingleInstance&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), held_(std::exchange(other.held_, false)) {}

SingleInstance::~SingleInstance() { Release(); }

void SingleInstance::Release() {
  // The file stays: removing it could let two processes lock two different files.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  held_ = false;
}

}  // namespace tavel::platform
