#include "platform/paths/paths.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tavel/files.h"

namespace tavel::platform {
namespace fs = std::filesystem;
namespace {

// An environment value counts only when it is an absolute path.
std::optional<fs::path> AbsoluteFromEnvironment(const char* name) {
  const char* value = getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return fs::path(value);
}

}  // namespace

fs::path HomeFolder() {
  if (auto home = AbsoluteFromEnvironment("HOME")) return *home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return pw->pw_dir;
  }
  return "/";
}

fs::path TempFolder() { return AbsoluteFromEnvironment("TMPDIR").value_or("/tmp"); }

fs::path RuntimeFolder() {
  return AbsoluteFromEnvironment("XDG_RUNTIME_DIR").value_or(TempFolder());
}

fs::path ConfigFolder() {
  return AbsoluteFromEnvironment("XDG_CONFIG_HOME").value_or(HomeFolder() / ".config");
}

fs::path CacheFolder() {
  return AbsoluteFromEnvironment("XDG_CACHE_HOME").value_or(HomeFolder() / ".cache");
}

fs::path AppDataFolder() {
  return AbsoluteFromEnvironment("XDG_DATA_HOME").value_or(HomeFolder() / ".local" / "share");
}

fs::path PersonalFolder() {
  const fs::path home = HomeFolder();
  if (auto text = ReadWholeFile(ConfigFolder() / "user-dirs.dirs")) {
    if (auto documents = ParseUserDirs(*text, "XDG_DOCUMENTS_DIR", home)) return *documents;
  }
  return home / "Documents";
}

fs::path StartupFolder() { return ConfigFolder() / "autostart"; }

fs::path TavelHomeForProgram(const fs::path& program) {
  const fs::path folder = program.parent_path();
  std::error_code ignored;
  fs::path installed = (folder / ".." / "share" / "tavel").lexically_normal();
  if (fs::is_directory(installed, ignored)) return installed;
  return folder;
}

fs::path TavelHome() {
  if (auto home = AbsoluteFromEnvironment(kTavelHomeVariable)) return *home;
  std::error_code error;
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return fs::current_path(error);
  return TavelHomeForProgram(program);
}

fs::path DefaultUserHome() { return AppDataFolder() / "Quorel"; }

fs::path UserHome() {
  return AbsoluteFromEnvironment(kUserHomeVariable).value_or(DefaultUserHome());
}

Status SetProgramEnvironment(const fs::path& tavel_home, const fs::path& user_home) {
  if (setenv(kTavelHomeVariable, tavel_home.c_str(), 1) != 0 ||
      setenv(kUserHomeVariable, user_home.c_str(), 1) != 0) {
    return Error{SystemErrorText(errno)};
  }
  return Ok();
}

std::optional<fs::path> ParseUserDirs(std::string_view text, std::string_view key,
                                      const fs::path& home) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.substr(0, key.size()) != key || line.substr(key.size(), 1) != "=") continue;
    std::string_view value = line.substr(key.size() + 1);
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
    value = value.substr(1, value.size() - 2);
    if (value == "$HOME" || value == "$HOME/") return home;
    if (value.substr(0, 6) == "$HOME/") return home / std::string(value.substr(6));
    if (value.substr(0, 1) == "/") return fs::path(std::string(value));
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tavel::platform
