// The temporary files a process is writing, removed when SIGINT, SIGTERM or SIGHUP ends it.
// The handler only calls unlink, sigaction and raise, so it is safe at any point.
#pragma once

#include <csignal>

namespace tavel::detail {

// Blocks the ending signals in this thread while a temporary file is created or renamed,
// so none is left between creating and registering it.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked();
  ~EndingSignalsBlocked();
  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

// A slot number for Unregister, or -1 when the path is too long or all slots are taken
// (the file is then only removed by the caller).
int RegisterTemporaryFile(const char* path);
void UnregisterTemporaryFile(int slot);

}  // namespace tavel::detail
