// The other program in the bus tests: registers the class named on its command line and
// answers messages from its GLib main loop, reporting each on standard output.
#include <glib.h>
#include <unistd.h>

#include <cstdio>

#include "platform/bus/bus.h"
#include "platform/bus/tests/peer_protocol.h"

using namespace tavel::platform;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  auto window = WindowClass::Register(argv[1], [&](uint32_t message, uint64_t wparam,
                                                   int64_t lparam) -> int64_t {
    std::printf("got %u %llu %lld\n", message, static_cast<unsigned long long>(wparam),
                static_cast<long long>(lparam));
    std::fflush(stdout);
    switch (message) {
      case kPeerSleep:
        g_usleep(static_cast<gulong>(lparam) * 1000);
        return 1;
      case kPeerWhoAreYou:
        return getpid();
      case kPeerQuit:
        g_main_loop_quit(loop);
        return 1;
      default:
        return PeerAnswer(wparam, lparam);
    }
  });
  if (!window) {
    std::printf("error %s\n", window.error().message.c_str());
    return 1;
  }
  std::printf("ready %u %u %u\n", RegisterWindowMessage("MsgTavelSetup"),
              RegisterWindowMessage("IconNotify"),
              RegisterWindowMessage("tvReplaceLookupWordMsg"));
  std::fflush(stdout);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  return 0;
}
