/*
 * Works out the user's application data, documents and autostart folders from the XDG variables
 * and files. ReadShellFolders first needs an absolute home folder, from HOME or from the fallback.
 * It then takes XDG_DATA_HOME and XDG_CONFIG_HOME when they are absolute, and reads
 * XDG_DOCUMENTS_DIR from user-dirs.dirs in the config folder. The environment comes through a
 * lookup function, so any set of variables can be used; the overload without arguments uses the
 * process environment and the account's password entry.
 */
#include "settings/shell_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace tavel {

namespace {

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// An absolute folder from a variable; relative ones are invalid for the XDG variables.
std::optional<std::string> AbsoluteVariable(const EnvironmentLookup& environment,
                                            const char* name) {
  auto value = environment(name);
  // Unset, empty and relative values all count as missing, so the caller's default applies.
  if (!value || value->empty() || value->front() != '/') return std::nullopt;
  return WithoutTrailingSlash(*value);
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" in user-dirs.dirs: a path relative to the home
// folder or an absolute one, quoted, with backslash escapes.
std::optional<std::string> UserDirectory(const std::string& config_home, const std::string& home,
                                         std::string_view variable) {
  // A missing or unreadable file gives no lines and so no folder.
  std::ifstream in(config_home + "/user-dirs.dirs");
  std::optional<std::string> found;
  std::string line;
  while (std::getline(in, line)) {
    std::string_view rest = line;
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (rest.substr(0, variable.size()) != variable) continue;
    rest.remove_prefix(variable.size());
    if (rest.substr(0, 2) != "=\"") continue;
    rest.remove_prefix(2);
    std::string path;
    bool closed = false;
    for (size_t i = 0; i < rest.size(); ++i) {
      // A backslash takes the next character as it is; a backslash that ends the line is kept as
      // itself.
      if (rest[i] == '\\' && i + 1 < rest.size()) {
        path += rest[++i];
      } else if (rest[i] == '"') {
        closed = true;
        break;
      } else {
        path += rest[i];
      }
    }
    // Lines whose quote is never closed are ignored.
    if (!closed) continue;
    // "$HOME" counts only as a whole first component: with home "/home/a", "$HOME/Docs" gives
    // "/home/a/Docs" and "$HOME" alone gives "/home/a", while "$HOMEX" and other relative paths
    // are ignored.
    if (path.substr(0, 5) == "$HOME" && (path.size() == 5 || path[5] == '/')) {
      found = WithoutTrailingSlash(home + path.substr(5));
    } else if (!path.empty() && path.front() == '/') {
      found = WithoutTrailingSlash(path);
    }
  }
  return found;  // the last assignment counts, as when the file is sourced
}

}  // namespace

std::optional<ShellFolders> ReadShellFolders(const EnvironmentLookup& environment,
                                             const std::optional<std::string>& home_fallback) {
  std::optional<std::string> home = AbsoluteVariable(environment, "HOME");
  // The fallback is used only when HOME is unset, empty or relative, and only when the fallback is
  // itself absolute.
  if (!home && home_fallback && !home_fallback->empty() && home_fallback->front() == '/') {
    home = WithoutTrailingSlash(*home_fallback);
  }
  if (!home) return std::nullopt;

  const std::string data_home =
      AbsoluteVariable(environment, "XDG_DATA_HOME").value_or(*home + "/.local/share");
  const std::string config_home =
      AbsoluteVariable(environment, "XDG_CONFIG_HOME").value_or(*home + "/.config");

  ShellFolders folders;
  folders.AppData = data_home;
  folders.Personal =
      UserDirectory(config_home, *home, "XDG_DOCUMENTS_DIR").value_or(*home + "/Documents");
  // Startup has no variable of its own and always lies under the config folder.
  folders.Startup = config_home + "/autostart";
  return folders;
}

std::optional<ShellFolders> ReadShellFolders() {
  std::optional<std::string> account_home;
  // The account's home folder is read only as a fallback; a missing password entry or home folder
  // leaves it unset.
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    account_home = pw->pw_dir;
  }
  return ReadShellFolders(
      [](const char* name) -> std::optional<std::string> {
        // The value is copied into a std::string at once.
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        return std::string(value);
      },
      account_home);
}

}  // namespace tavel
