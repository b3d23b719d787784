// The layout, encoding and host window that every process shares, with the change
// notification that the suite's editor and mailers listen for.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/tavrtl/key_hook.h"
#include "platform/shared_block/shared_block.h"
#include "tavel/result.h"

namespace tavel::rtl {

// The field numbers that a change notification carries.
inline constexpr int kFieldLayout = 1;
inline constexpr int kFieldEncoding = 2;
inline constexpr int kFieldHostWindow = 4;
inline constexpr int kNotifyCommand = 9081;

class SharedState : public hook::SharedSettings {
 public:
  using Notify = std::function<void(int field)>;

  // Opens the block, creating it with layout 0 and encoding 1 (each notified) when this
  // is the first process. Without a name: the user's block, or the one that the variable
  // TAVEL_SHARED_BLOCK names (tests keep theirs apart that way).
  static Result<SharedState> Open(Notify notify, std::string_view name = {});

  int Layout() const override;
  int Encoding() const override;
  // Only the low 16 bits of a number count.
  void SetLayout(int layout) override;
  void SetEncoding(int encoding);
  void SetHostWindow(uint32_t window);

 private:
  SharedState(platform::SharedBlock block, Notify notify)
      : block_(std::move(block)), notify_(std::move(notify)) {}
  void Store(platform::SharedField field, uint32_t value, int notifyField);

  platform::SharedBlock block_;
  Notify notify_;
};

}  // namespace tavel::rtl
