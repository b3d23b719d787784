// Takes the lock named on the command line, says whether it got it, and then waits for
// its end (standard input closed, or a signal).
#include <unistd.h>

#include <cstdio>

#include "platform/single_instance/single_instance.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  auto lock = tavel::platform::SingleInstance::Acquire(argv[1]);
  if (!lock) {
    std::printf("error %s\n", lock.error().message.c_str());
    return 1;
  }
  std::printf(lock->held() ? "held\n" : "refused\n");
  std::fflush(stdout);
  if (!lock->held()) return 1;
  pause();
  return 0;
}
