/*
 * Parses the whole script before playing anything, so a script with any parse error plays nothing;
 * playback failure becomes code 6.
 */
#include "panel/converter/play_keys.h"

#include "panel/converter/key_script.h"
#include "platform/playback/playback.h"

namespace tavel {

int PlayKeys(std::string_view notifyClass, std::string_view script) {
  const KeyScript parsed = ParseKeyScript(script);
  if (parsed.code != kKeysOk) return parsed.code;
  return platform::PlayKeyEvents(parsed.events, notifyClass) ? kKeysOk : kKeysPlaybackFailed;
}

}  // namespace tavel
