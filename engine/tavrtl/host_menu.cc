/*
 * Holds the engine's menu as static constexpr tables, where each submenu item's children span
 * points at another static array, so HostMenu and FindItem hand out pointers and spans that never
 * dangle. The remaining functions are decisions on strings and identifiers alone: which window
 * gets the menu, how the user's insert-text file becomes items, what a command identifier asks
 * for, which items form radio groups, and the status text.
 */
#include "engine/tavrtl/host_menu.h"

namespace tavel::menu {
namespace {

using Kind = MenuItem::Kind;

constexpr MenuItem Item(int id, std::string_view text) { return {Kind::kCommand, id, text, {}}; }
constexpr MenuItem Separator() { return {Kind::kSeparator, 0, {}, {}}; }
constexpr MenuItem Submenu(std::string_view text, std::span<const MenuItem> children) {
  return {Kind::kSubmenu, 0, text, children};
}

// Conversion identifiers run from 49300 to 49305, plus 49399, which matches the send-to-host
// ranges in ClassifyCommand.
constexpr MenuItem kConvertItems[] = {
    Item(49300, "To &Tavel"),   Item(49301, "To &TSCII 1.7"), Item(49302, "To TA&B"),
    Item(49303, "To &Romanised"), Item(49304, "To &Unicode"),   Item(49305, "&Other ..."),
    Separator(),                Item(49399, "&Default Romanised ..."),
};

constexpr MenuItem kKeyboardItems[] = {
    Item(49100, "&Tavel Keyboard"),          Item(49101, "Tamil9&9 Keyboard"),
    Item(49102, "TamilNet9&7 Keyboard"),     Item(49103, "&Mylai Keyboard"),
    Item(49104, "&New Typewriter Keyboard"), Item(49105, "&Old Typewriter Keyboard"),
    Item(49106, "Tavel &Indic Keyboard"),    Item(49107, "Quorel-&6 Keyboard"),
};

// Identifiers are kIdEncodingBase plus the encoding number; the menu order need not follow the
// numbers.
constexpr MenuItem kEncodingItems[] = {
    Item(49201, "&Tavel Tamil"),    Item(49202, "&TSCII 1.7 Tamil"), Item(49203, "TA&B Tamil"),
    Item(49204, "TA&M Tamil"),      Item(49205, "Quorel-&6 Tamil"),  Separator(),
    Item(49206, "&Unicode Tamil"),  Item(49207, "&Devanagari"),      Item(49209, "Mala&yalam"),
    Item(49208, "Te&lugu"),
};

constexpr MenuItem kInsertItems[] = {Item(kIdInsertEdit, "Edit...")};

constexpr MenuItem kHostMenu[] = {
    Item(kIdTamilKeyboard, kTamilKeyboardText),
    Separator(),
    Submenu("&Convert Selection", kConvertItems),
    Item(49007, "C&heck Selection"),
    Item(49008, "E-&mail Selection"),
    Item(49002, "&Lookup Word"),
    Item(49003, "&Wrap Selection"),
    Separator(),
    Submenu("Set &Keyboard", kKeyboardItems),
    Submenu("Set &Encoding", kEncodingItems),
    Submenu("&Insert Text", kInsertItems),
    Separator(),
    Item(49004, "&Help ..."),
    Item(49005, "C&ontact Quorel ..."),
    Item(49006, "&About Quorel ..."),
};

// MenuHostFor returns the first match in this order, and one executable may appear several times
// with different class prefixes.
constexpr KnownApplication kKnownApplications[] = {
    {"VELLUM", "TLookupForm"},
    {"QCONVERT", "TConvert"},
    {"MATRIXPAD", "TMatrixpad"},
    {"ARCHGEN.EXE", "TForm1"},
    {"TELNET", "TelnetWClass"},
    {"EUDORA.EXE", "Eudora"},
    {"NETSCAPE.EXE", "Afx:400"},
    {"EXPLORE.EXE", "IEFrame"},
    {"INTERNET MAIL", "CabinetWClass"},
    {"QUORELEDITOR", "TQeditForm"},
    {"WINPM-32", "FRAME"},
    {"MSIMN.EXE", "ATH_Note"},
    {"IMAGEDIT.EXE", "TMainForm"},
    {"FPEXPRESS.EXE", "FrontPageExpressWindow"},
    {"CCHAT.EXE", "Afx:100"},
    {"NOTEPAD.EXE", "Notepad"},
    {"MAILER.EXE", "TMailer"},
    {"MSIMN.EXE", "Outlook Express Browser"},
    {"MSIMN.EXE", "ThorBrowserWndClass"},
    {"ACRORD32.EXE", "Afx:400"},
    {"NETSCP6.EXE", "MozillaWindowClass"},
    {"OPERA.EXE", "OUIWINDOW"},
    {"OPERA.EXE", "OPERA_WINDOW_CLASS"},
    {"OPERA.EXE", "Opera Main Window"},
    {"IEDIT.EXE", "TITForm"},
    {"SMSDESK.EXE", "TApplication"},
    {"KBROWSER.EXE", "TTntForm1.UnicodeClass"},
    {"WORDPAD.EXE", "WordPadClass"},
    {"WINWORD.EXE", "OpusApp"},
    {"EXCEL.EXE", "XLMAIN"},
    {"POWERPNT.EXE", "PP10FrameClass"},
    {"FRONTPG.EXE", "FrontPageExplorerWindow40"},
    {"YPAGER.EXE", "IMClass"},
    {"MSMSGS.EXE", "IMWindowClass"},
    {"ACROBAT.EXE", "Afx:400"},
    {"SOFFICE.EXE", "SALFRAME"},
    {"MSPUB.EXE", "MSWinPub"},
    {"QTUTOR.EXE", "TForm1"},
};

// Searches depth-first in menu order; only command items are returned, so separators and submenus,
// whose id is 0, never match.
const MenuItem* FindIn(std::span<const MenuItem> items, int id) {
  for (const MenuItem& item : items) {
    if (item.kind == Kind::kCommand && item.id == id) return &item;
    if (item.kind == Kind::kSubmenu) {
      if (const MenuItem* found = FindIn(item.children, id)) return found;
    }
  }
  return nullptr;
}

}  // namespace

std::span<const MenuItem> HostMenu() { return kHostMenu; }

const MenuItem* FindItem(int id) { return FindIn(kHostMenu, id); }

std::string_view TamilKeyboardCaption(bool tamilMode) {
  return tamilMode ? kSystemKeyboardText : kTamilKeyboardText;
}

std::span<const KnownApplication> KnownApplications() { return kKnownApplications; }

std::optional<KnownApplication> MenuHostFor(std::string_view className,
                                            std::string_view upperCommandLine) {
  // Checked before the table, so these windows get nothing even though EXPLORE.EXE/IEFrame and
  // SMSDESK.EXE/TApplication are listed; class "IEFrame" in any program gives nullopt.
  if (className.starts_with("IEFrame") ||
      upperCommandLine.find("SMSDESK.EXE") != std::string_view::npos) {
    return std::nullopt;
  }
  for (const KnownApplication& app : kKnownApplications) {
    if (className.starts_with(app.classPrefix) &&
        upperCommandLine.find(app.executable) != std::string_view::npos) {
      return app;
    }
  }
  return std::nullopt;
}

// Identifiers follow the line index, not the item count: lines "a.txt One", "junk" and "b.txt Two"
// give 49400 and 49402, with captions " One" and " Two". With at most 100 lines, every id stays
// below kIdInsertEdit.
std::vector<InsertItem> ParseInsertMenu(std::string_view contents) {
  std::vector<InsertItem> items;
  size_t pos = 0;
  for (int index = 0; index < kMaxInsertLines && pos < contents.size(); ++index) {
    size_t end = contents.find('\n', pos);
    std::string_view line =
        contents.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    // A last line with no newline ends the loop by moving pos to the end.
    pos = end == std::string_view::npos ? contents.size() : end + 1;
    // The files are written on systems with CR LF line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with("{EOF}")) break;
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) continue;
    items.push_back({kIdInsertBase + index, std::string(line.substr(blank)),
                     std::string(line.substr(0, blank))});
  }
  return items;
}

std::string InsertMenuPath(std::string_view userHome) {
  std::string path(userHome);
  // Adds the separator only when it is missing: "/home/u" and "/home/u/" both give
  // "/home/u/tavel_insert.mnu", and an empty home gives "/tavel_insert.mnu".
  if (path.empty() || path.back() != '/') path += '/';
  path += kInsertMenuFileName;
  return path;
}

Command ClassifyCommand(int id) {
  using K = Command::Kind;
  // The ranges do not overlap: 49105 gives kSetLayout with 5, and 49207 gives kSetEncoding with 7.
  if (id == kIdTamilKeyboard) return {K::kToggleTamil, 0};
  if (IsLayoutItem(id)) return {K::kSetLayout, id - kIdLayoutBase};
  if (IsEncodingItem(id)) return {K::kSetEncoding, id - kIdEncodingBase};
  // Commands the host carries out itself: the insert items and Edit (49400..49500), the selection,
  // help, contact and about commands (49002..49008), and the conversions; any other id, such as
  // 49099, is not ours.
  if ((id >= kIdInsertBase && id <= kIdInsertEdit) || (id >= 49002 && id <= 49008) ||
      (id >= 49300 && id <= 49305) || id == 49399) {
    return {K::kSendToHost, 0};
  }
  return {K::kNotOurs, 0};
}

bool IsLayoutItem(int id) { return id >= kIdLayoutBase && id <= kIdLayoutLast; }

// Encodings 1..12 and 15 form the radio group, so 49201..49212 and 49215 match.
bool IsEncodingItem(int id) {
  return (id >= kIdEncodingBase + 1 && id <= kIdEncodingBase + 12) || id == kIdEncodingBase + 15;
}

// These are the first identifiers of the root pop-up (49001), of the keyboard, encoding and
// conversion submenus, and of the insert submenu, whose Edit item comes before the file's items.
bool IsEnginePopup(int firstItemId) {
  return firstItemId == kIdTamilKeyboard || firstItemId == kIdLayoutBase ||
         firstItemId == kIdEncodingBase + 1 || firstItemId == 49300 ||
         firstItemId == kIdInsertEdit;
}

std::string StatusText(std::string_view layoutName, std::string_view encodingName,
                       bool tamilMode) {
  std::string text = "Keyboard  : ";
  text += layoutName;
  text += "\nEncoding  : ";
  text += encodingName;
  text += "\nTamil Mode : ";
  text += tamilMode ? "On" : "Off";
  return text;
}

}  // namespace tavel::menu
