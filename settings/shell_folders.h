// The user's folders that programs of the suite work in, from the XDG base and user
// directories: "AppData" (application data), "Personal" (documents) and "Startup" (programs
// started with the session).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tavel {

struct ShellFolders {
  std::string AppData;   // $XDG_DATA_HOME, or ~/.local/share
  std::string Personal;  // XDG_DOCUMENTS_DIR of user-dirs.dirs, or ~/Documents
  std::string Startup;   // $XDG_CONFIG_HOME/autostart, or ~/.config/autostart
};

// Looks up an environment variable; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The folders, without trailing slashes; nothing when the user's home folder is unknown.
// `home_fallback` is used when HOME is unset (normally the home folder of the account).
std::optional<ShellFolders> ReadShellFolders(const EnvironmentLookup& environment,
                                             const std::optional<std::string>& home_fallback);

// The same for this process: its environment and its account's home folder.
std::optional<ShellFolders> ReadShellFolders();

}  // namespace tavel
