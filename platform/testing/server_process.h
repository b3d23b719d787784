// A test server script (Python) that prints its loopback port and serves until its standard
// input closes; the mailers' network tests start one per test.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tavel::testing {

class ServerProcess {
 public:
  // Runs `python script mode <record file>`; the record file lives in a fresh folder. port()
  // is 0 when the server did not start.
  ServerProcess(const std::string& python, const std::string& script, const std::string& mode);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }

  // The recorded lines, each "KIND value".
  std::vector<std::string> RecordLines() const;

  // Bytes from the hex digits the servers record them as.
  static std::string FromHex(const std::string& hex);

 private:
  std::filesystem::path dir_, record_;
  pid_t pid_ = 0;
  int stdin_ = -1;
  int port_ = 0;
};

}  // namespace tavel::testing
