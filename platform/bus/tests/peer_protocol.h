// What the bus tests and their peer program agree on.
#pragma once

#include <cstdint>

namespace tavel::platform {

inline constexpr uint32_t kPeerSleep = 0x8001;      // blocks lparam milliseconds, answers 1
inline constexpr uint32_t kPeerWhoAreYou = 0x8002;  // answers the peer's process id
inline constexpr uint32_t kPeerQuit = 0x8003;       // ends the peer's main loop

// Any other message is answered with a value that depends on both parameters.
inline int64_t PeerAnswer(uint64_t wparam, int64_t lparam) {
  return static_cast<int64_t>(wparam * 3) - lparam;
}

}  // namespace tavel::platform
