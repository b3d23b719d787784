#include "ui/engine_binding.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLibrary>
#include <QMetaObject>

#include <thread>

#include "engine/tavrtl/shared_state.h"
#include "ui/build_version.h"
#include "platform/bus/bus.h"

namespace tavel::ui {

namespace {

// The library's copy of the bus sends the notification to this process over the bus and
// waits for the answer, which only this thread's event loop can give.
void CallServingEvents(const std::function<void()>& call) {
  if (QCoreApplication::instance() == nullptr) {  // no event loop to serve
    call();
    return;
  }
  QEventLoop loop;
  std::thread worker([&] {
    call();
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
}

}  // namespace

Status BindEngine(EngineLink& link, const QString& library) {
  // Never unloaded: the bound exports point into it for the program's life.
  auto* lib = new QLibrary(library);
  QString why;
  if (!lib->load() && !library.contains(QLatin1Char('/')) && QCoreApplication::instance() != nullptr) {
    why = lib->errorString();
    // An installation outside the loader's search path: the library beside the programs.
    lib->setFileName(QCoreApplication::applicationDirPath() + QStringLiteral("/../" TAVEL_INSTALL_LIBDIR "/lib") +
                     library + QStringLiteral(".so"));
    lib->load();
  }
  if (!lib->isLoaded()) {
    if (why.isEmpty()) why = lib->errorString();
    delete lib;
    link.Bind({});
    return Error{why.toStdString()};
  }
  link.Bind([lib](const char* name) { return reinterpret_cast<void*>(lib->resolve(name)); });
  link.SetCaller(CallServingEvents);
  return Ok();
}

struct EngineNotice::State {
  std::unique_ptr<platform::WindowClass> windowClass;
};

EngineNotice::EngineNotice(std::unique_ptr<State> state) : state_(std::move(state)) {}

EngineNotice::~EngineNotice() = default;

Result<std::unique_ptr<EngineNotice>> EngineNotice::Listen(std::string_view windowClass, Handler handler,
                                                           OtherMessages others) {
  auto registered = platform::WindowClass::Register(
      windowClass, [handler = std::move(handler), others = std::move(others)](
                       uint32_t message, uint64_t wparam, int64_t lparam) -> int64_t {
        if (message == platform::kCommandMessage && (wparam & 0xFFFF) == rtl::kNotifyCommand) {
          // The notification then takes its ordinary course too.
          handler(static_cast<int>(lparam));
        }
        return others ? others(message, wparam, lparam) : 0;
      });
  if (!registered) return registered.error();
  auto state = std::make_unique<State>();
  state->windowClass = std::move(registered.value());
  return std::unique_ptr<EngineNotice>(new EngineNotice(std::move(state)));
}

}  // namespace tavel::ui
