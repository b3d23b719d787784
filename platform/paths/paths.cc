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

fs::path WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// An environment value counts only when it is an absolute path.
std::optional<fs::path> AbsoluteFromEnvironment(const char* name) {
  const char* value = getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return WithoutTrailingSlash(value);
}

}  // namespace

std::optional<fs::path> FindHomeFolder() {
  if (auto home = AbsoluteFromEnvironment("HOME")) return *home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr &&
                                             pw->pw_dir[0] == '/') {
    return WithoutTrailingSlash(pw->pw_dir);
  }
  return std::nullopt;
}

fs::path HomeFolder() { return FindHomeFolder().value_or("/"); }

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
  std::optional<fs::path> found;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!line.starts_with(key) || line.substr(key.size(), 2) != "=\"") continue;
    line.remove_prefix(key.size() + 2);
    // Quoted as the shell reads it: backslash escapes, up to the closing quote.
    std::string value;
    bool closed = false;
    for (size_t i = 0; i < line.size() && !closed; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (line[i] == '"') {
        closed = true;
      } else {
        value += line[i];
      }
    }
    if (!closed) continue;
    if (value == "$HOME") {
      found = home;
    } else if (value.starts_with("$HOME/")) {
      found = WithoutTrailingSlash((home / value.substr(6)).string());
    } else if (value.starts_with('/')) {
      found = WithoutTrailingSlash(value);
    }
  }
  return found;  // the last assignment counts, as when the file is sourced
}

}  // namespace tavel::platform
