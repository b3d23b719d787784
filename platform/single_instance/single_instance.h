// One running copy per user: a named lock held for the life of the process. The system
// frees it when the process ends, also by a crash or kill -9, so no stale lock survives.
#pragma once

#include <filesystem>
#include <string_view>

#include "tavel/result.h"

namespace tavel::platform {

inline constexpr char kTavelMutexName[] = "Tavel20Mutex";

class SingleInstance {
 public:
  // Tries to take the lock. The result says whether this process now holds it
  // (held() == false: another copy runs). Errors only when the lock file cannot be made.
  // The lock file lives in $XDG_RUNTIME_DIR, else in the temp folder with the user id in
  // its name.
  static Result<SingleInstance> Acquire(std::string_view name = kTavelMutexName);

  SingleInstance(SingleInstance&& other) noexcept;
  SingleInstance& operator=(SingleInstance&&) = delete;
  SingleInstance(const SingleInstance&) = delete;
  ~SingleInstance();

  bool held() const { return held_; }
  // Gives the lock up before the process ends.
  void Release();

  static std::filesystem::path LockFile(std::string_view name);

 private:
  SingleInstance(int fd, bool held) : fd_(fd), held_(held) {}
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace tavel::platform
