// How an edit of the composer reaches an application through the input method. The
// syllable being built is kept as pre-edit text, so that rewriting it never touches text
// the application already owns; it is committed as soon as no later edit can rewrite it.
// Erasing beyond the pre-edit (rare: after a commit forced by focus loss or a reset) uses
// the application's surrounding-text support when it has one, else BackSpace keys.
//
// Keys the composer does not take must never overtake text committed before them. A key
// handed back to the client as "not handled" is applied by the application at once in
// synchronous clients and out of band in asynchronous ones, while commits travel as
// signals behind it; so once the engine has sent text, a key that types text goes with it
// in the same commit and any other key is forwarded behind it, both through the one
// ordered channel of the engine's signals. Shared by every input method framework.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavel::ime {

// What becomes of the key event itself.
enum class KeyRoute : uint8_t {
  kPass,     // the application receives it as usual (not handled)
  kTaken,    // consumed: what it types is part of `commit`, or it was composed
  kForward,  // consumed, then sent to the application after `commit`
};

struct DeliveryPlan {
  std::u32string commit;     // commit first
  int deleteBefore = 0;      // then delete this many characters before the cursor
  int backspaces = 0;        // or forward this many BackSpace keys
  std::u32string preedit;    // then show this as the pre-edit
  bool preeditChanged = false;
  KeyRoute route = KeyRoute::kTaken;
};

// A key event the composer passed on.
struct PassedKey {
  uint32_t id = 0;      // the same for a key's press and release (its hardware code)
  char32_t text = 0;    // what it types; 0 for Enter, Tab, arrows, shortcuts ...
  bool keyDown = true;
  bool modifier = false;  // Shift, Ctrl ...: orders nothing, ends nothing
};

class Delivery {
 public:
  // Applies one composed edit: erase `eraseUnits` (only when `replace`), then insert.
  DeliveryPlan Apply(bool replace, int eraseUnits, std::u32string_view insert,
                     bool surroundingText);
  // A key the composer does not take: it ends the syllable, and reaches the application
  // after everything typed before it.
  DeliveryPlan Pass(const PassedKey& key);
  // Everything pending, to commit now (on a mode change, focus loss or reset); keys pass on
  // directly again from here.
  std::u32string Flush();
  const std::u32string& Pending() const { return pending_; }

 private:
  bool TakeHeld(uint32_t id);

  std::u32string pending_;
  // The previous key press sent text or a key through the engine's signals, which the
  // application may not have applied yet.
  bool sent_ = false;
  // Keys whose press was forwarded: their release follows the same way.
  std::array<uint32_t, 8> held_{};
};

}  // namespace tavel::ime
