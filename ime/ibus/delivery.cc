/*
 * Turns each composer edit into a plan: a commit, deletions in the application, and the new
 * pre-edit. The syllable being built stays in pending_ until a new syllable or Flush releases it.
 */
#include "ime/ibus/delivery.h"

#include <algorithm>

namespace tavel::ime {

DeliveryPlan Delivery::Apply(bool replace, int eraseUnits, std::u32string_view insert,
                             bool surroundingText) {
  DeliveryPlan plan;
  const std::u32string before = pending_;
  if (!replace) {
    // A new syllable: nothing typed so far can be rewritten any more.
    plan.commit = std::move(pending_);
    pending_.clear();
  } else if (eraseUnits > 0) {
    // The erase comes out of the pending pre-edit first; with 3 units to erase and 2 pending, the
    // pre-edit empties and 1 unit is deleted in the application.
    const size_t fromPending = std::min<size_t>(static_cast<size_t>(eraseUnits), pending_.size());
    pending_.resize(pending_.size() - fromPending);
    const int beyond = eraseUnits - static_cast<int>(fromPending);
    if (beyond > 0) {
      if (surroundingText) {
        plan.deleteBefore = beyond;
      } else {
        plan.backspaces = beyond;
      }
    }
  }
  pending_.append(insert);
  plan.preedit = pending_;
  // A commit counts as a change even if the new pre-edit reads the same, because the old pre-edit
  // text has become committed text.
  plan.preeditChanged = plan.preedit != before || !plan.commit.empty();
  return plan;
}

std::u32string Delivery::Flush() {
  std::u32string out = std::move(pending_);
  pending_.clear();
  return out;
}

}  // namespace tavel::ime
