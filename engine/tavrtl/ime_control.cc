#include "engine/tavrtl/ime_control.h"

#include <atomic>

namespace tavel::rtl {
namespace {

// Constant-initialised, so a provider may install itself from a static initialiser.
std::atomic<ImeControl*> installed{nullptr};

}  // namespace

void InstallImeControl(ImeControl* control) { installed.store(control); }

ImeControl* InstalledImeControl() { return installed.load(); }

}  // namespace tavel::rtl
