// Linked into libtavrtl: the suite's programs switch the session's input method through
// Fcitx5 when it runs in the session, else through IBus.
#include "ime/fcitx5/control.h"
#include "ime/ibus/control.h"

namespace tavel::ime {
namespace {

class SessionImeControl final : public rtl::ImeControl {
 public:
  Result<std::string> ActivateTavelEngine() override {
    // Giving back goes to the framework that switched.
    activatedBy_ = Fcitx5Running() ? &Fcitx5Control() : &IbusControl();
    return activatedBy_->ActivateTavelEngine();
  }
  Status RestoreEngine(const std::string& previous) override {
    return activatedBy_ != nullptr ? activatedBy_->RestoreEngine(previous) : Ok();
  }
  void ShowMessage(std::string_view title, std::string_view text) override {
    IbusControl().ShowMessage(title, text);
  }

 private:
  rtl::ImeControl* activatedBy_ = nullptr;
};

[[maybe_unused]] const bool installed = [] {
  static SessionImeControl control;
  rtl::InstallImeControl(&control);
  return true;
}();

}  // namespace
}  // namespace tavel::ime
