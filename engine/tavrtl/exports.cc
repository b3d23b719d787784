// The C exports of libtavrtl.
#include <array>
#include <string>

#include "engine/charset.h"
#include "engine/tavrtl/runtime.h"
#include "engine/tavrtl/tavrtl.h"

// Gives each export C linkage and default visibility, so it is exported even when the rest of the
// library hides its symbols.
#define TAVRTL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

tavel::rtl::Runtime& R() { return tavel::rtl::Runtime::Get(); }

// Names handed out as C strings live as long as the library.
template <int N, typename NameOf>
const char* NameFrom(int32_t number, NameOf nameOf) {
  // Built once per instantiation on the first call; the strings live in a function-local static,
  // so the returned pointers stay valid.
  static const std::array<std::string, N + 1> names = [&] {
    std::array<std::string, N + 1> all;
    for (int i = 0; i < N; ++i) all[i] = std::string(nameOf(i));
    return all;  // the last stays empty: the answer for numbers outside the list
  }();
  // Only the low 16 bits select the name: 0x10003 reads entry 3, and -1 becomes 0xFFFF, which is
  // past N and so gets the empty last entry.
  const int index = number & 0xFFFF;
  return names[index < N ? index : N].c_str();
}

}  // namespace

TAVRTL_EXPORT TavelBool Kokkipporuththu(TavelWindow host, const char* identifier) {
  // A null identifier is started as the empty string.
  return R().Start(host, identifier == nullptr ? "" : identifier) ? 1 : 0;
}

TAVRTL_EXPORT TavelBool InitTavelKeyboard(TavelWindow host) {
  // Answers 1 whatever Start reports.
  Kokkipporuththu(host, "Xovrelkint");
  return 1;
}

TAVRTL_EXPORT TavelBool Kokkikkazattu(void) { return R().Stop() ? 1 : 0; }

TAVRTL_EXPORT TavelBool SetKbdType(int32_t layout) { return R().SetLayout(layout) ? 1 : 0; }
TAVRTL_EXPORT int32_t GetKbdType(void) { return R().Layout(); }
TAVRTL_EXPORT const char* GetKbdTypeName(int32_t layout) {
  return NameFrom<tavel::engine::kLayoutCount>(layout, tavel::engine::LayoutName);
}

TAVRTL_EXPORT TavelBool SetCharSet(int32_t encoding) { return R().SetEncoding(encoding) ? 1 : 0; }
TAVRTL_EXPORT int32_t GetCharSet(void) { return R().Encoding(); }
TAVRTL_EXPORT const char* GetCharSetName(int32_t encoding) {
  return NameFrom<tavel::engine::kEncodingCount>(encoding, tavel::engine::EncodingName);
}

TAVRTL_EXPORT TavelBool toggleKB(void) { return R().ToggleTamilMode() ? 1 : 0; }
TAVRTL_EXPORT TavelBool isTamilMode(void) { return R().TamilMode() ? 1 : 0; }

TAVRTL_EXPORT int32_t SendToHost(const char* command, uint32_t message, int32_t wparam,
                                 int32_t lparam) {
  return R().SendToHost(command == nullptr ? "" : command, message, wparam, lparam);
}

TAVRTL_EXPORT TavelBool DisableTaskKeys(TavelBool disable) {
  // Any non-zero argument counts as a request to disable.
  return R().DisableTaskKeys(disable != 0) ? 1 : 0;
}
TAVRTL_EXPORT TavelBool AreTaskKeysDisabled(void) { return R().TaskKeysDisabled() ? 1 : 0; }

// An input method cannot see the mouse; nothing is swallowed.
TAVRTL_EXPORT TavelBool DisableRightMouseButton(void) { return 1; }

TAVRTL_EXPORT intptr_t TAVELMENUPROC(TavelWindow window, uint32_t message, uintptr_t wparam,
                                     intptr_t lparam) {
  return R().MenuProc(window, message, wparam, lparam);
}
