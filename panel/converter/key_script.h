// Keystroke scripts ("^c{QueueSync}", "+(ab)", "{BS 3}") that make the foreground
// application copy or paste: parsed into the list of key events that playback plays.
#pragma once

#include <string_view>
#include <vector>

#include "platform/playback/playback.h"

namespace tavel {

// Result codes of PlayKeys.
enum KeyScriptCode : int {
  kKeysOk = 0,
  kKeysUnclosedBrace = 1,   // a "{" without "}"
  kKeysUnknownName = 2,     // a key name not in the list
  kKeysUnclosedGroup = 3,   // a "(" without ")"
  kKeysBadCount = 4,        // a repeat count that is not a number or is 0
  kKeysTooMany = 5,         // more than 1024 queue entries
  kKeysPlaybackFailed = 6,  // the keys could not be played
};

struct KeyScript {
  int code = kKeysOk;
  std::vector<platform::KeyEvent> events;  // empty unless code is kKeysOk
};

// The whole script, parsed before anything is played: plain characters type themselves,
// "+", "^" and "%" hold Shift, Ctrl or Alt around the next item, "(...)" groups items, "~"
// is Enter, and "{NAME}" or "{NAME count}" a named key (or one character), repeated.
KeyScript ParseKeyScript(std::string_view script);

}  // namespace tavel
