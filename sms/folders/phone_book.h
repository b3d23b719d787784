// The phone book: numbers read from the phone, numbers typed on the computer, and the
// signature, each kept in its own file in the user's data folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tavel/result.h"

namespace tavel::sms {

inline constexpr char kPhoneNumbersFile[] = "TSMSPBKP.PB";
inline constexpr char kComputerNumbersFile[] = "TSMSPBKC.PB";
inline constexpr char kSignatureFile[] = "TSMSSIGN.PB";

// A list kept sorted the way the list boxes sort: case-insensitively.
class SortedList {
 public:
  void Add(std::string entry);
  void Remove(size_t index);
  void Clear() { items_.clear(); }
  const std::vector<std::string>& items() const { return items_; }

 private:
  std::vector<std::string> items_;
};

// The number typed into the add phone number window as it is kept: trimmed, a leading
// "+" kept, then only the digits.
std::string CleanPhoneNumber(std::string_view typed);

// An entry "name, number" split for editing: the name before the last comma, the number
// from the second character after it. An entry without a comma gives an empty name and the
// entry without its first character.
struct NameAndNumber {
  std::string name;
  std::string number;
};
NameAndNumber SplitEntry(std::string_view entry);

// "name, number" -> "number, name", as recipients are listed.
std::string EntryToRecipient(std::string_view entry);

// The question asked before deleting entries of "Numbers in computer".
std::string DeleteConfirmationText(const std::vector<std::string>& entries);

class PhoneBook {
 public:
  // Loads each of the three files that exists in `folder`; missing files leave their part
  // empty.
  static PhoneBook Load(const std::filesystem::path& folder);

  // Writes the three files (lines ended by CR LF), each through a temporary file.
  // Success status: "Phone book entries saved!".
  Status Save(const std::filesystem::path& folder);

  SortedList& inPhone() { return inPhone_; }
  SortedList& inComputer() { return inComputer_; }
  const SortedList& inPhone() const { return inPhone_; }
  const SortedList& inComputer() const { return inComputer_; }
  const std::string& signature() const { return signature_; }
  void SetSignature(std::string text) { signature_ = std::move(text), signatureEdited_ = true; }

  bool modified() const { return modified_; }
  void SetModified() { modified_ = true; }
  bool NeedsSaving() const { return modified_ || signatureEdited_; }

  // "Add Recipient" answered with OK.
  void AddComputerEntry(std::string_view name, std::string_view number);
  // "&Edit" answered with OK on entry `index` of `list`.
  void ReplaceEntry(SortedList& list, size_t index, std::string_view name,
                    std::string_view number);
  // Deletes the selected entries of "Numbers in computer"; returns how many went.
  size_t RemoveComputerEntries(std::vector<size_t> selected);
  // OK: the selected entries of "Numbers in computer" then of "Numbers in phone", as
  // recipients ("number, name").
  std::vector<std::string> CollectRecipients(const std::vector<size_t>& selected_computer,
                                             const std::vector<size_t>& selected_phone) const;

 private:
  SortedList inPhone_;
  SortedList inComputer_;
  std::string signature_;
  bool modified_ = false;
  bool signatureEdited_ = false;
};

}  // namespace tavel::sms
