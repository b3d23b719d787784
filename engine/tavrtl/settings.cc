#include "engine/tavrtl/settings.h"

#include "platform/registry/registry.h"
#include "tavel/files.h"

namespace tavel::rtl {

bool KioskMode() {
  const auto reg = registry::Registry::Open(registry::Root::CurrentUser);
  const auto kiosk = reg.ReadInteger(kSettingsKey, "kiosk");
  return kiosk && kiosk.value() == 1;
}

std::vector<menu::InsertItem> ReadInsertMenu() {
  const auto reg = registry::Registry::Open(registry::Root::CurrentUser);
  const auto home = reg.ReadString(kSettingsKey, "UserHome");
  if (!home || home.value().empty()) return {};
  const auto contents = ReadWholeFile(menu::InsertMenuPath(home.value()));
  if (!contents) return {};
  return menu::ParseInsertMenu(contents.value());
}

}  // namespace tavel::rtl
