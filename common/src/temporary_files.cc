/*
 * Keeps a fixed table of 64 path slots that a SIGINT, SIGTERM or SIGHUP handler unlinks before
 * passing the signal on. RegisterTemporaryFile installs the handler on first use, claims a free
 * slot with a compare-exchange to kFilling, copies the path in and publishes the slot as kLive
 * with release ordering. The handler reads each state with acquire ordering and unlinks only kLive
 * slots, so it never sees a half-copied path. EndingSignalsBlocked masks the three signals in the
 * calling thread around create, rename and remove.
 */
#include "temporary_files.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace tavel::detail {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSlots = 64;
constexpr size_t kMaxPath = 4096;

// kFilling keeps a slot claimed but out of the handler's sight while its path is copied.
enum SlotState : int { kFree, kFilling, kLive };

struct Slot {
  std::atomic<int> state{kFree};
  char path[kMaxPath];
};

Slot slots[kSlots];
// The handlers in place before installation, indexed like kEndingSignals, which OnEndingSignal
// chains to.
struct sigaction previousActions[std::size(kEndingSignals)];

void OnEndingSignal(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == kLive) unlink(slot.path);
  }
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (kEndingSignals[i] != signal) continue;
    const struct sigaction& previous = previousActions[i];
    if (previous.sa_flags & SA_SIGINFO) {
      previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
      previous.sa_handler(signal);
    } else {
      // End the process as the signal would have; it arrives once this handler returns.
      struct sigaction fallback {};
      fallback.sa_handler = SIG_DFL;
      sigemptyset(&fallback.sa_mask);
      sigaction(signal, &fallback, nullptr);
      raise(signal);
    }
  }
  errno = savedErrno;
}

void InstallHandler() {
  struct sigaction action {};
  action.sa_sigaction = OnEndingSignal;
  // The mask blocks all three signals while the handler runs, so it does not nest. SA_RESTART
  // resumes calls interrupted when a chained handler returns.
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], nullptr, &previousActions[i]);
    // A signal the process ignores (nohup) stays ignored.
    if (!(previousActions[i].sa_flags & SA_SIGINFO) && previousActions[i].sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(kEndingSignals[i], &action, nullptr);
  }
}

}  // namespace

EndingSignalsBlocked::EndingSignalsBlocked() {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signal : kEndingSignals) sigaddset(&blocked, signal);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
}

EndingSignalsBlocked::~EndingSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

int RegisterTemporaryFile(const char* path) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandler);
  const size_t length = std::strlen(path);
  // A path of 4096 bytes or more gets no slot and returns -1.
  if (length >= kMaxPath) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) {
      continue;
    }
    std::memcpy(slots[i].path, path, length + 1);
    slots[i].state.store(kLive, std::memory_order_release);
    return i;
  }
  return -1;
}

void UnregisterTemporaryFile(int slot) {
  // -1 and any other out-of-range slot are ignored.
  if (slot >= 0 && slot < kSlots) slots[slot].state.store(kFree, std::memory_order_release);
}

}  // namespace tavel::detail
