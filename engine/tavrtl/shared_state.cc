/*
 * Opens the cross-process shared block and reads and writes its layout, encoding and host-window
 * fields; every setter stores through Store, which then calls the notify callback with the field's
 * number.
 */
#include "engine/tavrtl/shared_state.h"

#include <cstdlib>

namespace tavel::rtl {

Result<SharedState> SharedState::Open(Notify notify, std::string_view name) {
  if (name.empty()) {
    // The variable is consulted only when no name is passed, and an empty value counts as unset.
    const char* override = std::getenv("TAVEL_SHARED_BLOCK");
    name = override != nullptr && *override != '\0' ? override : platform::kSharedBlockName;
  }
  auto block = platform::SharedBlock::Open(name);
  if (!block) return block.error();
  const bool created = block->created();
  SharedState state(std::move(block.value()), std::move(notify));
  // Only the creating process writes the defaults, so later processes keep values already set;
  // these writes also notify.
  if (created) {
    state.SetLayout(0);
    state.SetEncoding(1);
  }
  return state;
}

int SharedState::Layout() const {
  return static_cast<int>(block_.Load(platform::SharedField::kLayout));
}

int SharedState::Encoding() const {
  return static_cast<int>(block_.Load(platform::SharedField::kEncoding));
}

void SharedState::SetLayout(int layout) {
  // The mask keeps 16 bits: 65537 is stored as 1.
  Store(platform::SharedField::kLayout, static_cast<uint32_t>(layout) & 0xFFFF, kFieldLayout);
}

void SharedState::SetEncoding(int encoding) {
  Store(platform::SharedField::kEncoding, static_cast<uint32_t>(encoding) & 0xFFFF,
        kFieldEncoding);
}

void SharedState::SetHostWindow(uint32_t window) {
  Store(platform::SharedField::kHostWindow, window, kFieldHostWindow);
}

void SharedState::Store(platform::SharedField field, uint32_t value, int notifyField) {
  block_.Store(field, value);
  // An empty callback skips notification, but the value is still stored.
  if (notify_) notify_(notifyField);
}

}  // namespace tavel::rtl
