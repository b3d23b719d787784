// Makes the foreground application receive a keystroke script, e.g. "^c{QueueSync}" to
// copy its selection; the window class `notifyClass` gets the command 9019 afterwards.
#pragma once

#include <string_view>

namespace tavel {

// 0 when played; 1-5 the script's parse errors (nothing is played); 6 playback failed.
int PlayKeys(std::string_view notifyClass, std::string_view script);

}  // namespace tavel
