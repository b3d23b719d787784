// How an edit of the composer reaches an application through the input method. The
// syllable being built is kept as pre-edit text, so that rewriting it never touches text
// the application already owns; it is committed as soon as no later edit can rewrite it.
// Erasing beyond the pre-edit (rare: after a commit forced by focus loss or a reset) uses
// the application's surrounding-text support when it has one, else BackSpace keys.
#pragma once

#include <string>
#include <string_view>

namespace tavel::ime {

struct DeliveryPlan {
  std::u32string commit;     // commit first
  int deleteBefore = 0;      // then delete this many characters before the cursor
  int backspaces = 0;        // or forward this many BackSpace keys
  std::u32string preedit;    // then show this as the pre-edit
  bool preeditChanged = false;
};

class Delivery {
 public:
  // Applies one composed edit: erase `eraseUnits` (only when `replace`), then insert.
  DeliveryPlan Apply(bool replace, int eraseUnits, std::u32string_view insert,
                     bool surroundingText);
  // Everything pending, to commit now (before a key passes on, on focus loss or reset).
  std::u32string Flush();
  const std::u32string& Pending() const { return pending_; }

 private:
  std::u32string pending_;
};

}  // namespace tavel::ime
