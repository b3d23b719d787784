// A fresh folder per test, removed afterwards.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "tavel/files.h"
#include "tavel/result.h"

namespace tavel::testing {

// Owns a newly made folder under the system temp directory and deletes it, contents included, on
// destruction; copying is disabled so only one object removes it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavel-mailer-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of pattern in place and creates the folder under that fresh
    // name.
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path Write(std::string_view name, std::string_view content) const {
    const auto file = path_ / name;
    (void)WriteFileAtomically(file, content);
    return file;
  }
  std::string Read(std::string_view name) const {
    auto bytes = ReadWholeFile(path_ / name);
    return bytes ? *bytes : std::string("<unreadable>");
  }

 private:
  std::filesystem::path path_;
};

}  // namespace tavel::testing
