// Binding a window program to the running keyboard engine: the engine library looked up
// by name, and the engine's change notification (command 9081) received for the
// program's window class.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tavel/result.h"
#include "ui/core/engine_link.h"

#include <QString>

namespace tavel::ui {

// The engine library's name as programs load it; the loader's search path finds it.
inline constexpr char kEngineLibrary[] = "tavrtl";

// Loads the engine library (a file path, or a name the loader searches) and binds `link`
// to its exports. On failure the link stays unbound and the reason comes back. The
// link's setters then run beside the event loop, which keeps serving this program's
// window classes: the engine's notification of the change may be for one of them.
Status BindEngine(EngineLink& link, const QString& library = QString::fromLatin1(kEngineLibrary));

// Receives the engine's notifications for one window class ("TMailer", "TQeditForm" ...)
// while it lives. The handler gets the changed field (1 layout, 2 encoding, 4 host window)
// on the thread that runs the event loop. Other messages to the class go to `others`.
class EngineNotice {
 public:
  using Handler = std::function<void(int field)>;
  using OtherMessages = std::function<int64_t(uint32_t message, uint64_t wparam, int64_t lparam)>;

  static Result<std::unique_ptr<EngineNotice>> Listen(std::string_view windowClass, Handler handler,
                                                      OtherMessages others = {});
  ~EngineNotice();

 private:
  struct State;
  explicit EngineNotice(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tavel::ui
