/*
 * Checks that ParseKeyScript turns a key script into the event list it plays, and that a malformed
 * script returns an error code with no events at all. Show renders an event list as one short
 * string, so each case compares against a single expected string.
 */
#include "panel/converter/key_script.h"

#include <gtest/gtest.h>

#include <string>

namespace tavel {
namespace {

using platform::KeyEvent;

// A compact picture of an event list: "v11" modifier toggle, "k0D" key, "'c'" character,
// "Q" queue synchronisation.
std::string Show(const std::vector<KeyEvent>& events) {
  std::string out;
  char buf[16];
  for (const KeyEvent& e : events) {
    if (!out.empty()) out += ' ';
    switch (e.kind) {
      case KeyEvent::Kind::kModifier:
        std::snprintf(buf, sizeof buf, "v%02X", e.virtual_key);
        out += buf;
        break;
      case KeyEvent::Kind::kQueueSync:
        out += 'Q';
        break;
      case KeyEvent::Kind::kKey:
        // An event with virtual key zero carries a character instead and is shown quoted, so "{a
        // 2}" shows two 'a' while "{enter}" shows a key code.
        if (e.virtual_key) {
          std::snprintf(buf, sizeof buf, "k%02X", e.virtual_key);
        } else {
          std::snprintf(buf, sizeof buf, "'%lc'", static_cast<wint_t>(e.character));
        }
        out += buf;
        break;
    }
  }
  return out;
}

TEST(ParseKeyScript, BuildsTheQueue) {
  struct Case {
    const char* script;
    const char* events;
  };
  // A modifier prefix presses before, and releases after, only the next item. In "+(ab)c" the
  // group puts both letters inside v10 and c falls outside it. "~" gives the same key as {enter},
  // and "{}}" names the key "}".
  const Case cases[] = {
      {"^c{QueueSync}", "v11 'c' v11 Q"},
      {"^v{QUEUESYNC}", "v11 'v' v11 Q"},
      {"ab", "'a' 'b'"},
      {"+(ab)c", "v10 'a' 'b' v10 'c'"},
      {"%{F4}", "v12 k73 v12"},
      {"^+a", "v11 v10 'a' v10 v11"},
      {"~{enter}", "k0D k0D"},
      {"{BS 3}", "k08 k08 k08"},
      {"{}}{{}", "'}' '{'"},
      {"{a 2}", "'a' 'a'"},
      {"{F1}{f16}{PgDn}{Del}{break}", "k70 k7F k22 k2E k13"},
      {"(a)", "'a'"},
      {"", ""},
  };
  for (const Case& c : cases) {
    const KeyScript s = ParseKeyScript(c.script);
    EXPECT_EQ(s.code, kKeysOk) << c.script;
    EXPECT_EQ(Show(s.events), c.events) << c.script;
  }
}

TEST(ParseKeyScript, ErrorsPlayNothing) {
  struct Case {
    std::string script;
    int code;
  };
  // The limit is 1024 events: {a 1000} plus 24 characters makes exactly 1024 and passes. One more
  // character fails, as do a count of 1025 or 1025 plain characters.
  const Case cases[] = {
      {"a{ENTER", kKeysUnclosedBrace},
      {"{", kKeysUnclosedBrace},
      {"{NOSUCHKEY}", kKeysUnknownName},
      {"{F17}", kKeysUnknownName},
      {"{F0}", kKeysUnknownName},
      {"{}", kKeysUnclosedBrace},  // "{}" opens the name "}"
      {"^(ab", kKeysUnclosedGroup},
      {"((a)", kKeysUnclosedGroup},
      {"{a x}", kKeysBadCount},
      {"{a 0}", kKeysBadCount},
      {"{a }", kKeysBadCount},
      {"{a 1025}", kKeysTooMany},
      {std::string(1025, 'x'), kKeysTooMany},
      {"{a 1000}" + std::string(24, 'x'), kKeysOk},
      {"{a 1000}" + std::string(25, 'x'), kKeysTooMany},
  };
  for (const Case& c : cases) {
    const KeyScript s = ParseKeyScript(c.script);
    // Only the first 30 characters go into the failure message, since one script is 1025 long.
    EXPECT_EQ(s.code, c.code) << c.script.substr(0, 30);
    // A failed parse keeps no partial list, even when valid events came before the fault.
    if (c.code != kKeysOk) {
      EXPECT_TRUE(s.events.empty()) << c.script.substr(0, 30);
    }
  }
}

}  // namespace
}  // namespace tavel
