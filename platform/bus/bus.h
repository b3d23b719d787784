// Window classes and messages between the suite's programs.
//
// A program that receives messages registers each of its window classes ("TTavelSetup",
// "TMailer", ...) with a handler. Other programs find a class by name and send it a message
// (waiting for the answer) or post one (not waiting). On Linux a class is a well-known name
// on the user's session bus; the handler runs in the registering thread's GLib main context,
// so a plain g_main_loop_run() or a Qt event loop (GLib dispatcher) delivers the messages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tavel/result.h"

namespace tavel::platform {

// The message that carries menu and program commands; wParam holds the command identifier
// (low 16 bits) and lParam its parameter.
inline constexpr uint32_t kCommandMessage = 0x0111;

// How long SendMessage waits for an answer unless told otherwise.
inline constexpr int kDefaultSendTimeoutMs = 5000;

// Answers one message; the result goes back to a sender that waits.
using MessageHandler = std::function<int64_t(uint32_t message, uint64_t wparam, int64_t lparam)>;

// One registered window class. Messages reach the handler until the object is destroyed
// (or the process ends, whichever comes first). When another program already owns the
// class, this one queues behind it and takes over when that program ends, as the next
// window of the class would.
class WindowClass {
 public:
  // Fails when the class name is empty or too long, when this process has the class
  // already, or when the session bus cannot be reached.
  static Result<std::unique_ptr<WindowClass>> Register(std::string_view class_name,
                                                       MessageHandler handler);
  ~WindowClass();
  WindowClass(const WindowClass&) = delete;
  WindowClass& operator=(const WindowClass&) = delete;

  const std::string& name() const { return name_; }

  struct State;  // the bus registration, private to the implementation

 private:
  WindowClass(std::string name, std::unique_ptr<State> state);
  std::string name_;
  std::unique_ptr<State> state_;
};

// Whether some program of this session has registered the class.
bool FindWindow(std::string_view class_name);

// Delivers the message and returns the receiver's answer; 0 when no program has the class,
// when the receiver does not answer within timeout_ms, or when the bus is unreachable.
// A class registered in this process is called directly.
int64_t SendMessage(std::string_view class_name, uint32_t message, uint64_t wparam,
                    int64_t lparam, int timeout_ms = kDefaultSendTimeoutMs);

// Queues the message for the receiver and returns without waiting; false when no program
// has the class. A class registered in this process gets it from this thread's main loop.
bool PostMessage(std::string_view class_name, uint32_t message, uint64_t wparam,
                 int64_t lparam);

// The number of a registered message ("MsgTavelSetup", "IconNotify", ...): the same in
// every process for the same name (letter case ignored), in 0xC000..0xFFFF; 0 for "".
uint32_t RegisterWindowMessage(std::string_view name);

}  // namespace tavel::platform
