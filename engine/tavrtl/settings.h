// The user's settings the engine reads: kiosk use, and the insert-text menu of the folder
// named by "UserHome".
#pragma once

#include <vector>

#include "engine/composer.h"
#include "engine/tavrtl/host_menu.h"

namespace tavel::rtl {

// The settings that choose the rows of the Tavel layout ("newTa", the user keys).
engine::TavelLayoutSettings ReadTavelLayoutSettings();

// The value "kiosk" is the integer 1.
bool KioskMode();

// The insert items of "UserHome"/tavel_insert.mnu; none when the file is missing.
std::vector<menu::InsertItem> ReadInsertMenu();

}  // namespace tavel::rtl
