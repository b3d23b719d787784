// Helpers for the suite's tests: child processes with a readable standard output, a private
// session bus, a private X server and scratch folders (test servers in server_process.h). Each
// helper cleans up after itself, also when a test fails half way.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tavel/result.h"

namespace tavel::testing {

// A program started with an argument vector; its standard output is readable line by line.
class ChildProcess {
 public:
  static Result<ChildProcess> Start(const std::vector<std::string>& argv);
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // The next line without its line end; empty at end of output or after timeout_ms.
  std::string ReadLine(int timeout_ms = 5000);
  void Signal(int signal_number);
  // Waits for the end and returns the exit code, or 128 + signal number.
  int Wait();

 private:
  ChildProcess(pid_t pid, int out_fd) : pid_(pid), out_fd_(out_fd) {}
  pid_t pid_ = -1;
  int out_fd_ = -1;
  std::string buffer_;
};

// A dbus-daemon of its own, named by DBUS_SESSION_BUS_ADDRESS while the object lives.
// Start it before the process first touches the bus.
class PrivateSessionBus {
 public:
  static Result<PrivateSessionBus> Start();
  const std::string& address() const { return address_; }

 private:
  PrivateSessionBus(ChildProcess daemon, std::string address)
      : daemon_(std::move(daemon)), address_(std::move(address)) {}
  ChildProcess daemon_;
  std::string address_;
};

// An Xvfb server on a free display, named by DISPLAY while the object lives.
class PrivateXServer {
 public:
  static Result<PrivateXServer> Start();
  const std::string& display() const { return display_; }

 private:
  PrivateXServer(ChildProcess server, std::string display)
      : server_(std::move(server)), display_(std::move(display)) {}
  ChildProcess server_;
  std::string display_;
};

// A new empty folder, removed with its contents at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  // Writes a file in the folder and answers its path.
  std::filesystem::path Write(std::string_view name, std::string_view content) const;
  // A file's contents, or "<unreadable>".
  std::string Read(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace tavel::testing
