// Linked into libtavrtl: the suite's programs that load the library switch the session's
// input method through IBus.
#include "ime/ibus/control.h"

namespace {

[[maybe_unused]] const bool installed = [] {
  tavel::rtl::InstallImeControl(&tavel::ime::IbusControl());
  return true;
}();

}  // namespace
