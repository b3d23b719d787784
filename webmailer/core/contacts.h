// Contact files of the web mailer: the station's list and the user's own list, one contact
// a line ("address, Tamil name (English name)"), "#" comment lines, CR LF line ends.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavel/result.h"

namespace tavel::webmailer {

inline constexpr std::string_view kStationListFile = "NuvoMailerAddressBook.txt";
inline constexpr std::string_view kUserListFile = "NuvoUserAddressBook.txt";
inline constexpr std::string_view kEnterEmailAddress = "Enter Email Address";

// What the recipient field shows after a list was loaded.
struct RecipientList {
  std::vector<std::string> items;
  bool editable = false;  // a free address may be typed
};

// The lines of a contact file; a missing file reads as absent.
Result<std::optional<std::vector<std::string>>> ReadContactFile(const std::filesystem::path& path);

// The recipient items of a list: stops at the first line holding "End" or "END", skips
// comments and empty lines, and offers each contact's display text. Without a file the
// single item "Enter Email Address" and a free field.
RecipientList RecipientsFromLines(const std::optional<std::vector<std::string>>& lines);
Result<RecipientList> LoadContactList(const std::filesystem::path& path);

// A contact line's display text: from its first blank to the end, the blank included.
std::string DisplayText(std::string_view line);

// Both lists as read for look-ups; the user list is searched first.
struct ContactBook {
  std::vector<std::string> user;
  std::vector<std::string> station;

  static Result<ContactBook> Load(const std::filesystem::path& userList,
                                  const std::filesystem::path& stationList);

  // A text holding "@" is already an address; otherwise the address of the first contact
  // whose line holds the text, or empty.
  std::string LookupEmail(std::string_view text) const;
  // The display text of the first contact whose line holds the address, or empty.
  std::string LookupDisplayName(std::string_view address) const;
};

// True when a line of the station list holds the address. An address without "@" is
// refused with the message the window shows.
struct StationCheck {
  bool isStation = false;
  std::string message;  // empty unless the address is not valid
};
StationCheck IsStationAddress(std::string_view address, const std::vector<std::string>& stationLines);

// The three parts of a contact line and the line built from them.
struct ContactFields {
  std::string address;
  std::string nameTamil;
  std::string nameEnglish;
  bool operator==(const ContactFields&) const = default;
};
ContactFields SplitContactLine(std::string_view line);
std::string BuildContactLine(std::string_view address, std::string_view nameTamil,
                             std::string_view nameEnglish);

// The recipient names sent with a message: a display text "Tamil (English)" gives both
// names; a typed address (holding "@") gives none.
struct RecipientNames {
  std::string tamil;
  std::string english;
  bool operator==(const RecipientNames&) const = default;
};
RecipientNames SplitRecipientNames(std::string_view recipientText);

// The contact list dialog as a model: the user list's lines (comments included) and the
// operations of its buttons. Opening refreshes the header's date line and writes the file
// back at once; only Save writes the edited lines.
class ContactListEditor {
 public:
  enum class CancelDecision { Close, AskFirst };

  // `today` is the date in the user's short date format.
  static Result<ContactListEditor> Open(const std::filesystem::path& path, std::string_view today);

  const std::vector<std::string>& lines() const { return lines_; }
  bool changed() const { return changed_; }

  // Comment lines are shown but cannot be edited or deleted.
  bool CanEdit(size_t index) const;
  // The fields for the entry dialog; nothing for a comment or a bad index.
  std::optional<ContactFields> FieldsAt(size_t index) const;

  // Results of the entry dialog; an empty line (dialog cancelled) changes nothing.
  void Add(std::string line);
  bool Replace(size_t index, std::string line);
  // Removes an editable line; answers the index selected afterwards (the same position,
  // or the last line when the removed one was last), nothing when nothing was removed.
  std::optional<size_t> Delete(size_t index);

  Status Save() const;
  CancelDecision Cancel() const { return changed_ ? CancelDecision::AskFirst : CancelDecision::Close; }

  static constexpr std::string_view kLoseChangesQuestion =
      "Changes made to contact list will be lost.  Are you sure you want to loose all changes?";

 private:
  std::filesystem::path path_;
  std::vector<std::string> lines_;
  bool changed_ = false;
};

// Which list the recipient field shows, and what the buttons beside it say and allow.
class RecipientSource {
 public:
  explicit RecipientSource(std::filesystem::path userHome) : userHome_(std::move(userHome)) {}

  bool userListLoaded() const { return userList_; }
  std::filesystem::path LoadedList() const;
  // `sbSwitchAddressBook`'s hint: which list a click opens.
  std::string_view SwitchHint() const;
  bool CanEditContacts() const { return userList_; }      // `sbEditContactList`
  bool CanFetchStationList() const { return !userList_; } // `sbFetchAddress`

  // Switches to the other list; answers the status text to show.
  std::string_view Switch();

 private:
  std::filesystem::path userHome_;
  bool userList_ = false;
};

// At the first start the station list is copied from the program's folder into user
// home; an existing list is kept. Nothing happens when the program has no list to copy.
Status EnsureStationList(const std::filesystem::path& userHome, const std::filesystem::path& mailerHome);

// Lines as the mailer writes them: each ended by CR LF.
std::string ContactFileText(const std::vector<std::string>& lines);

}  // namespace tavel::webmailer
