// Opening documents, folders, web addresses and programs. Every argument travels in an
// argument vector; nothing is ever parsed by a command interpreter.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tavel/result.h"

namespace tavel::platform {

// Opens a file or folder with the program the desktop associates with it, or a web or mail
// address ("https://...", "mailto:...") with the user's browser or mailer (xdg-open).
// Returns at once. Fails with the system's error text when the file does not exist or the
// opener cannot be started.
Status OpenWithDesktop(std::string_view target);

// Starts a program with these arguments and returns at once; the program outlives this
// one. A program name without '/' is searched in $PATH. Fails with the system's error text
// ("No such file or directory", "Permission denied", ...) when it cannot be started.
Status StartProgram(const std::filesystem::path& program,
                    const std::vector<std::string>& arguments);

// Whether `target` is an address with a scheme ("https:", "mailto:") rather than a path.
bool IsAddress(std::string_view target);

}  // namespace tavel::platform
