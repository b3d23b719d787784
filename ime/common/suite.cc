/*
 * Builds the services every framework's engine gets. These are the process's single shared block,
 * opened on first use and kept in a function-local static, and functions that reach it, the
 * runtime and the desktop notifications. RegisterImeClass registers the window class whose handler
 * answers the library's toggle, query and task-key messages through the framework's FocusQueries:
 * 2 for true, 1 for false and 0 for any other message.
 */
#include "ime/common/suite.h"

#include <optional>
#include <string>

#include "engine/charset.h"
#include "engine/tavrtl/composer_adapter.h"
#include "engine/tavrtl/ime_link.h"
#include "engine/tavrtl/runtime.h"
#include "engine/tavrtl/settings.h"
#include "engine/tavrtl/shared_state.h"
#include "ime/common/notify.h"
#include "ime/common/typist.h"
#include "tavel/cp1252.h"

namespace tavel::ime {
namespace {

// 8-bit encodings reach Unicode applications as the Windows-1252 characters of their bytes.
std::u32string ToText(std::u16string_view units, int encoding) {
  std::u32string text;
  for (char16_t unit : units) {
    // Only the low byte of an 8-bit unit counts: 0x1293 under a non-Unicode encoding becomes the
    // Windows-1252 character of byte 0x93.
    text += engine::IsUnicodeEncoding(encoding)
                ? static_cast<char32_t>(unit)
                : Cp1252ToUnicode(static_cast<unsigned char>(unit & 0xFF));
  }
  return text;
}

std::optional<rtl::SharedState>& State() {
  static std::optional<rtl::SharedState> state;
  return state;
}

}  // namespace

Result<EngineServices> SuiteServices() {
  // A failed open leaves the optional empty, so the next call tries again.
  if (!State()) {
    auto shared = rtl::SharedState::Open(rtl::NotifyChange);
    if (!shared) return shared.error();
    State().emplace(std::move(shared.value()));
  }
  EngineServices services;
  services.shared = &*State();
  services.newComposer = rtl::NewComposer;
  services.toText = ToText;
  services.layoutName = engine::LayoutName;
  services.encodingName = engine::EncodingName;
  // These lambdas capture nothing and reach the block through State(), which is filled once
  // services have been returned.
  services.setLayout = [](int layout) { State()->SetLayout(layout); };
  services.setEncoding = [](int encoding) { State()->SetEncoding(encoding); };
  services.sendToHost = [](int id) {
    rtl::Runtime::Get().SendToHost("SEND", platform::kCommandMessage, id, 0);
  };
  services.insertItems = rtl::ReadInsertMenu;
  services.notify = ShowMessage;
  services.kiosk = rtl::KioskMode();
  return services;
}

Result<std::unique_ptr<platform::WindowClass>> RegisterImeClass(FocusQueries queries) {
  const uint32_t toggle = platform::RegisterWindowMessage(rtl::kToggleMessage);
  const uint32_t query = platform::RegisterWindowMessage(rtl::kQueryMessage);
  const uint32_t taskKeys = platform::RegisterWindowMessage(rtl::kTaskKeysMessage);
  return platform::WindowClass::Register(
      rtl::kImeClass, [=](uint32_t message, uint64_t wparam, int64_t) -> int64_t {
        if (message == toggle) return queries.toggle() ? 2 : 1;
        if (message == query) return queries.tamilMode() ? 2 : 1;
        if (message == taskKeys) {
          // Only wparam 0 or 1 changes the setting; any larger value just asks for it.
          if (wparam <= 1) SetTaskKeysDisabled(wparam == 1);
          return TaskKeysDisabled() ? 2 : 1;
        }
        return 0;
      });
}

}  // namespace tavel::ime
