/*
 * Reads the current user's registry settings that the engine needs: the flags and keys that pick
 * the Tavel layout's rows, kiosk mode, and the insert menu kept in a file under the user-home
 * folder. Each function opens the registry afresh, so changes made between calls are seen.
 */
#include "engine/tavrtl/settings.h"

#include <optional>
#include <string>

#include "platform/registry/registry.h"
#include "settings/names.h"
#include "tavel/files.h"

namespace tavel::rtl {
namespace {

// A flag whose first byte is 1: an integer's low byte, or a string's first byte.
std::optional<bool> FirstByteIsOne(const registry::Registry& reg, const char* key,
                                   const char* name) {
  // An integer is tried first; for 0x101 the low byte is 1, so the flag is on. A value stored as a
  // string is judged by its first character instead.
  if (auto number = reg.ReadInteger(key, name)) return (number.value() & 0xFF) == 1;
  if (auto text = reg.ReadString(key, name)) return !text.value().empty() && text.value()[0] == 1;
  // With the value absent in both forms the flag stays unknown, leaving the default to the reader
  // of the settings.
  return std::nullopt;
}

// Only string values count; an integer stored under the name yields nothing.
std::optional<std::string> StringValue(const registry::Registry& reg, const char* key,
                                       const char* name) {
  if (auto text = reg.ReadString(key, name)) return text.value();
  return std::nullopt;
}

}  // namespace

engine::TavelLayoutSettings ReadTavelLayoutSettings() {
  const auto reg = registry::Registry::Open(registry::Root::CurrentUser);
  engine::TavelLayoutSettings settings;
  settings.newTa = FirstByteIsOne(reg, kSettingsKey, setting::kNewTa);
  settings.userKeyboard = FirstByteIsOne(reg, kKeyboardKey, setting::kUserKeyboard);
  settings.conso1stKey = StringValue(reg, kKeyboardKey, setting::kConso1stKey);
  settings.conso2ndKey = StringValue(reg, kKeyboardKey, setting::kConso2ndKey);
  settings.conso3rdKey = StringValue(reg, kKeyboardKey, setting::kConso3rdKey);
  return settings;
}

// A missing value, or any integer other than 1, means not kiosk.
bool KioskMode() {
  const auto reg = registry::Registry::Open(registry::Root::CurrentUser);
  const auto kiosk = reg.ReadInteger(kSettingsKey, setting::kKiosk);
  return kiosk && kiosk.value() == 1;
}

std::vector<menu::InsertItem> ReadInsertMenu() {
  const auto reg = registry::Registry::Open(registry::Root::CurrentUser);
  const auto home = reg.ReadString(kSettingsKey, setting::kUserHome);
  // Without a configured home folder no file is read and the menu has no insert items.
  if (!home || home.value().empty()) return {};
  const auto contents = ReadWholeFile(menu::InsertMenuPath(home.value()));
  // An unreadable or missing file likewise gives no items.
  if (!contents) return {};
  return menu::ParseInsertMenu(contents.value());
}

}  // namespace tavel::rtl
