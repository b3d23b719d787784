/*
 * Starts and tears down an isolated desktop for end-to-end tests: a temporary home, a private
 * session bus, a private X server and an ibus-daemon. It then selects the engine by running the
 * ibus command until that command reports it. Start sets the environment variables that the daemon
 * and later children inherit, so it must finish before Xdotool or StartProgram are used. Run
 * captures a command's first output line, and WaitUntil polls a condition every 10 ms up to a
 * deadline.
 */
#include "ui/testing/ibus_desktop.h"

#include <cstdlib>
#include <thread>

#include "platform/shared_block/shared_block.h"

namespace tavel::ui::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Runs a program to its end; its first output line, or the failure.
Result<std::string> Run(const std::vector<std::string>& argv) {
  auto child = tavel::testing::ChildProcess::Start(argv);
  if (!child) return child.error();
  std::string first = child->ReadLine(10000);
  std::string rest;
  // Collects every line, the first included, until ReadLine gives an empty one, so a failure can
  // show the whole output.
  for (std::string line = first; !line.empty(); line = child->ReadLine(10000)) rest += line + "\n";
  const int code = child->Wait();
  // For example, {"ibus", "engine"} exiting with code 1 yields "ibus engine failed (1): " followed
  // by its output.
  if (code != 0) return Error{argv[0] + " " + (argv.size() > 1 ? argv[1] : "") + " failed (" +
                              std::to_string(code) + "): " + rest};
  return first;
}

template <typename Pred>
bool WaitUntil(Pred done, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // A condition that is already true returns at once; false comes only after the deadline has
  // passed.
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace

Result<std::unique_ptr<IBusDesktop>> IBusDesktop::Start(const std::filesystem::path& componentDir) {
  std::unique_ptr<IBusDesktop> desktop(new IBusDesktop);
  const auto& home = desktop->home_.home();
  auto bus = tavel::testing::PrivateSessionBus::Start();
  if (!bus) return bus.error();
  desktop->bus_.emplace(std::move(bus.value()));
  auto x = tavel::testing::PrivateXServer::Start();
  if (!x) return x.error();
  desktop->x_.emplace(std::move(x.value()));

  const std::string socket = (home / "ibus.sock").string();
  // Set before the daemon starts, so the daemon and every later child inherit the same address.
  setenv("IBUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
  // Qt's input-context plugin finds the daemon through this file.
  setenv("IBUS_ADDRESS_FILE", (home / "ibus-address").c_str(), 1);
  setenv("IBUS_COMPONENT_PATH", componentDir.c_str(), 1);
  auto daemon = tavel::testing::ChildProcess::Start(
      {"ibus-daemon", "--single", "--cache=none", "--panel=disable", "--address=unix:path=" + socket});
  if (!daemon) return daemon.error();
  desktop->daemon_.emplace(std::move(daemon.value()));
  // The daemon counts as up once the address file exists.
  if (!WaitUntil([&] { return std::filesystem::exists(home / "ibus-address"); }, std::chrono::seconds(20))) {
    return Error{"ibus-daemon did not come up"};
  }
  // As on a desktop: the engine is the session's input method before programs start.
  std::string engine;
  const bool selected = WaitUntil(
      [&] {
        // Selects the engine and then reads it back; if the selection fails, the next poll retries
        // it.
        if (!Run({"ibus", "engine", "tavel"})) return false;
        auto current = Run({"ibus", "engine"});
        // Keeps the last reading or error so that the failure message can say what IBus reported.
        engine = current ? *current : current.error().message;
        return current && *current == "tavel";
      },
      std::chrono::seconds(20));
  if (!selected) return Error{"IBus did not select the engine: " + engine};
  return desktop;
}

IBusDesktop::~IBusDesktop() {
  if (daemon_) daemon_->Signal(SIGTERM);
  // Removes the shared block named in the environment, which KitEnvironment sets per process.
  if (const char* block = std::getenv("TAVEL_SHARED_BLOCK")) platform::SharedBlock::Remove(block);
}

Status IBusDesktop::Xdotool(std::vector<std::string> arguments) {
  // "search --sync" waits for ever for a window that never comes.
  arguments.insert(arguments.begin(), {"timeout", "30", "xdotool"});
  auto ran = Run(arguments);
  if (!ran) return ran.error();
  return Ok();
}

Result<tavel::testing::ChildProcess> IBusDesktop::StartProgram(const std::vector<std::string>& argv) {
  // Set in this process so the child inherits them; they stay set afterwards.
  setenv("QT_IM_MODULE", "ibus", 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("QT_ACCESSIBILITY", "0", 1);
  return tavel::testing::ChildProcess::Start(argv);
}

bool IBusDesktop::WaitForLine(tavel::testing::ChildProcess& program, const std::string& line,
                              std::vector<std::string>& seen, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    std::string next = program.ReadLine(100);
    // Empty reads are skipped and not kept in seen, so an empty output line can never be matched.
    if (next.empty()) continue;
    seen.push_back(next);
    if (next == line) return true;
  }
  return false;
}

}  // namespace tavel::ui::testing
