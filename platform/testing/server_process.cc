/*
 * Starts a Python test server with pipes on its standard input and output, then reads the port it
 * prints as its first line. The object keeps the write end of the input pipe open. The destructor
 * closes it, which tells the server to stop, then waits for the server and removes the scratch
 * folder that holds the record file. RecordLines reads what the server wrote there, and FromHex
 * turns recorded hex digits back into bytes.
 */
#include "platform/testing/server_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

extern char** environ;

namespace tavel::testing {

ServerProcess::ServerProcess(const std::string& python, const std::string& script,
                             const std::string& mode) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavel-server-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return;
  dir_ = pattern;
  record_ = dir_ / "record.txt";
  int in[2], out[2];
  if (pipe(in) != 0) return;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child gets the read end of `in` as standard input and the write end of `out` as standard
  // output. It closes the other two ends so that end of file can reach each side.
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string recordPath = record_.string();
  std::vector<std::string> args = {python, script, mode, recordPath};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, python.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  stdin_ = in[1];
  std::string line;
  char c;
  while (pid_ > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  port_ = line.empty() ? 0 : std::atoi(line.c_str());
}

ServerProcess::~ServerProcess() {
  // Closing the server's input comes before waitpid, since the server serves until that input
  // closes.
  if (stdin_ >= 0) close(stdin_);
  if (pid_ > 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

std::vector<std::string> ServerProcess::RecordLines() const {
  std::vector<std::string> lines;
  std::ifstream in(record_);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string ServerProcess::FromHex(const std::string& hex) {
  std::string out;
  // Each pair of digits becomes one byte, so "4142" gives "AB". A lone last digit is dropped.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

}  // namespace tavel::testing
