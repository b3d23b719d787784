#include "ime/common/delivery.h"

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
  plan.preeditChanged = plan.preedit != before || !plan.commit.empty();
  sent_ = !plan.commit.empty() || plan.deleteBefore > 0 || plan.backspaces > 0;
  return plan;
}

DeliveryPlan Delivery::Pass(const PassedKey& key) {
  DeliveryPlan plan;
  plan.route = KeyRoute::kPass;
  if (!key.keyDown) {
    if (TakeHeld(key.id)) plan.route = KeyRoute::kForward;
    return plan;
  }
  if (key.modifier || (pending_.empty() && !sent_)) return plan;
  plan.preeditChanged = !pending_.empty();
  plan.commit = std::move(pending_);
  pending_.clear();
  if (key.text != 0) {
    plan.commit += key.text;
    plan.route = KeyRoute::kTaken;
  } else {
    plan.route = KeyRoute::kForward;
    // A repeated press is held once; a full table only costs a release its order.
    const bool held = std::find(held_.begin(), held_.end(), key.id) != held_.end();
    if (auto free = std::find(held_.begin(), held_.end(), 0u); !held && free != held_.end()) {
      *free = key.id;
    }
  }
  sent_ = true;
  return plan;
}

bool Delivery::TakeHeld(uint32_t id) {
  auto it = std::find(held_.begin(), held_.end(), id);
  if (id == 0 || it == held_.end()) return false;
  *it = 0;
  return true;
}

std::u32string Delivery::Flush() {
  std::u32string out = std::move(pending_);
  pending_.clear();
  // A new focus or mode starts afresh: keys pass on directly until the engine sends again.
  sent_ = false;
  return out;
}

}  // namespace tavel::ime
