// Starting another program of the suite beside the running one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace tavel::ui {

// The program of that name in the running program's folder.
std::filesystem::path CompanionPath(std::string_view program);

// Starts the companion with these arguments (an argument vector, never a command line).
// When it is not installed, asks whether to visit the download page (a box with this
// title) and opens the page on Yes; when it cannot be started, says why. True when it
// was started.
bool StartCompanion(std::string_view program, const std::vector<std::string>& arguments,
                    const std::string& notInstalledTitle, QWidget* parent = nullptr);

}  // namespace tavel::ui
