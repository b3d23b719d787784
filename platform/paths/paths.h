// The folders the suite works in: temporary files, the user's data, documents and
// autostart folders, the suite's own data folder (TAVEL_HOME) and the user's data folder
// of the suite (USER_HOME). Environment variables named in the XDG base directory rules
// are honoured when they hold absolute paths.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "tavel/result.h"

namespace tavel::platform {

inline constexpr char kTavelHomeVariable[] = "TAVEL_HOME";
inline constexpr char kUserHomeVariable[] = "USER_HOME";

// $HOME, else the password database; nothing when neither names an absolute folder.
std::optional<std::filesystem::path> FindHomeFolder();
std::filesystem::path HomeFolder();       // FindHomeFolder(), else "/"
std::filesystem::path TempFolder();       // $TMPDIR, else /tmp
std::filesystem::path RuntimeFolder();    // $XDG_RUNTIME_DIR, else TempFolder()
std::filesystem::path ConfigFolder();     // $XDG_CONFIG_HOME, else ~/.config
std::filesystem::path CacheFolder();      // $XDG_CACHE_HOME, else ~/.cache
std::filesystem::path AppDataFolder();    // "AppData": $XDG_DATA_HOME, else ~/.local/share
std::filesystem::path PersonalFolder();   // "Personal": XDG documents folder, else ~/Documents
std::filesystem::path StartupFolder();    // "Startup": ConfigFolder()/autostart

// The suite's data folder: $TAVEL_HOME when set, else found from the running program.
std::filesystem::path TavelHome();
// For a program at `program`: its folder's ../share/tavel when that exists (installed
// layout), else the program's own folder.
std::filesystem::path TavelHomeForProgram(const std::filesystem::path& program);

// The user's data folder of the suite: $USER_HOME when set, else AppData + "/Quorel".
std::filesystem::path UserHome();
std::filesystem::path DefaultUserHome();

// Sets TAVEL_HOME and USER_HOME for this process and the programs it starts.
Status SetProgramEnvironment(const std::filesystem::path& tavel_home,
                             const std::filesystem::path& user_home);

// The value of `key` (e.g. "XDG_DOCUMENTS_DIR") in the text of a user-dirs.dirs file:
// "$HOME/..." or an absolute path, in double quotes with backslash escapes; the last valid
// assignment counts. Nothing when there is none. Folders come without trailing slashes, as
// do all folders here.
std::optional<std::filesystem::path> ParseUserDirs(std::string_view text, std::string_view key,
                                                   const std::filesystem::path& home);

}  // namespace tavel::platform
