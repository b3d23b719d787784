// The engine's Tamil menu for known applications: which applications get it, its items,
// the insert-text items read from the user's menu file, what each command does, and the
// status box. Data and decisions only; the platform draws the menu.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavel::menu {

// Command identifiers of the menu.
inline constexpr int kIdTamilKeyboard = 49001;
inline constexpr int kIdLayoutBase = 49100;  // + layout number
inline constexpr int kIdLayoutLast = 49107;
inline constexpr int kIdEncodingBase = 49200;  // + encoding number
inline constexpr int kIdInsertBase = 49400;    // + line index of the menu file
inline constexpr int kIdInsertEdit = 49500;
inline constexpr int kMaxInsertLines = 100;

inline constexpr std::string_view kMenuTitle = "&+Quorel";
inline constexpr std::string_view kSystemMenuTitle = "Quorel";
inline constexpr std::string_view kTamilKeyboardText = "&Tamil Keyboard    F12";
inline constexpr std::string_view kSystemKeyboardText = "System Keyboard    F12";
inline constexpr std::string_view kInsertMenuFileName = "tavel_insert.mnu";
inline constexpr std::string_view kStatusTitle = "Tavel2000 IM Status";

struct MenuItem {
  enum class Kind { kCommand, kSeparator, kSubmenu };
  Kind kind = Kind::kCommand;
  int id = 0;
  std::string_view text;
  std::span<const MenuItem> children;  // a submenu's items
};

// The "&+Quorel" pop-up without its insert-text items, which come from the user's file
// after the "Edit..." item of the "&Insert Text" submenu.
std::span<const MenuItem> HostMenu();

// Finds an item (at any depth) by identifier.
const MenuItem* FindItem(int id);

// The caption of the Tamil keyboard item for the current mode.
std::string_view TamilKeyboardCaption(bool tamilMode);

struct KnownApplication {
  std::string_view executable;
  std::string_view classPrefix;
};
std::span<const KnownApplication> KnownApplications();

// The first known application a window matches (class name begins with the prefix and
// the upper-cased command line contains the executable), or nothing. Windows that must
// never get the menu (browser frames, the SMS console) give nothing as well.
std::optional<KnownApplication> MenuHostFor(std::string_view className,
                                            std::string_view upperCommandLine);

struct InsertItem {
  int id = 0;
  std::string caption;   // from the first blank of the line, the blank included
  std::string fileName;  // the part before the blank
};
// Reads the insert-text menu file's contents: at most 100 lines, up to a line beginning
// with "{EOF}". A line without a blank names no file and gives no item, but still counts.
std::vector<InsertItem> ParseInsertMenu(std::string_view contents);
std::string InsertMenuPath(std::string_view userHome);

// What a menu command asks for.
struct Command {
  enum class Kind { kToggleTamil, kSetLayout, kSetEncoding, kSendToHost, kNotOurs };
  Kind kind = Kind::kNotOurs;
  int value = 0;  // the layout or encoding number
  bool operator==(const Command&) const = default;
};
Command ClassifyCommand(int id);

// Radio groups: the items to uncheck when one of them is chosen.
bool IsLayoutItem(int id);
bool IsEncodingItem(int id);
// Whether a pop-up whose first item has this identifier is one of the engine's.
bool IsEnginePopup(int firstItemId);

// The status box's text.
std::string StatusText(std::string_view layoutName, std::string_view encodingName,
                       bool tamilMode);

}  // namespace tavel::menu
