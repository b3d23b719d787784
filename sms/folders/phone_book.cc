/*
 * Keeps the phone book's two case-insensitively sorted entry lists and the signature, and loads
 * and saves them as three CR LF text files in one folder. Load fills the lists through
 * SortedList::Add and strips one final line end from the signature; Save puts it back, so the text
 * survives a round trip. The edit methods change a list and set modified_, SetSignature sets
 * signatureEdited_, and a successful Save clears both. Free helpers clean typed numbers and
 * convert entries between "name, number" and the recipient form "number, name".
 */
#include "sms/folders/phone_book.h"

#include <algorithm>

#include "tavel/files.h"
#include "tavel/text.h"

namespace tavel::sms {
namespace {

std::vector<std::string> FileLines(const std::filesystem::path& path) {
  auto content = ReadWholeFile(path);
  // A missing or unreadable file gives no lines, so Load leaves that list empty.
  if (!content) return {};
  return SplitLinesCopied(*content);
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace

void SortedList::Add(std::string entry) {
  // upper_bound places the entry after any that compare equal ignoring case, so equal entries keep
  // the order they were added in.
  auto at = std::upper_bound(
      items_.begin(), items_.end(), entry,
      [](const std::string& a, const std::string& b) { return LessIgnoringCase(a, b); });
  items_.insert(at, std::move(entry));
}

void SortedList::Remove(size_t index) {
  // An out-of-range index is ignored.
  if (index < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string CleanPhoneNumber(std::string_view typed) {
  typed = Trim(typed);
  std::string number;
  // Only a '+' at the very start is kept; later ones go with every other non-digit, so "12+34"
  // gives "1234".
  if (!typed.empty() && typed.front() == '+') {
    number = "+";
    typed.remove_prefix(1);
  }
  for (char c : typed) {
    if (c >= '0' && c <= '9') number += c;
  }
  return number;
}

NameAndNumber SplitEntry(std::string_view entry) {
  const size_t comma = entry.rfind(',');
  if (comma == std::string_view::npos) {
    // Without a comma the first character is dropped, so "0123456789" gives "123456789"; min keeps
    // an empty entry from going out of range.
    return {"", std::string(entry.substr(std::min<size_t>(1, entry.size())))};
  }
  // The last comma splits, so "Smith, John, 0123" keeps the name "Smith, John". The number starts
  // two characters after the comma, and min makes "Name," give an empty number instead of a bad
  // offset.
  return {std::string(entry.substr(0, comma)),
          std::string(entry.substr(std::min(comma + 2, entry.size())))};
}

std::string EntryToRecipient(std::string_view entry) {
  const auto parts = SplitEntry(entry);
  // An entry without a comma is passed through unchanged.
  if (entry.find(',') == std::string_view::npos) return std::string(entry);
  return parts.number + ", " + parts.name;
}

std::string DeleteConfirmationText(const std::vector<std::string>& entries) {
  std::string text = "Click \"Yes\" to delete the following " + std::to_string(entries.size()) +
                     (entries.size() < 2 ? " entry:" : " entries:") + "\n\n";
  for (const auto& entry : entries) text += entry + "\n";
  return text;
}

PhoneBook PhoneBook::Load(const std::filesystem::path& folder) {
  PhoneBook book;
  for (auto& line : FileLines(folder / kPhoneNumbersFile)) book.inPhone_.Add(std::move(line));
  for (auto& line : FileLines(folder / kComputerNumbersFile)) book.inComputer_.Add(std::move(line));
  if (auto signature = ReadWholeFile(folder / kSignatureFile)) {
    book.signature_ = std::move(*signature);
    // The memo holds lines; a final line end is not part of the text.
    if (book.signature_.ends_with("\r\n")) book.signature_.resize(book.signature_.size() - 2);
  }
  return book;
}

Status PhoneBook::Save(const std::filesystem::path& folder) {
  std::string signature = signature_;
  // Puts back the line end that Load stripped, and only when there is text.
  if (!signature.empty()) signature += "\r\n";
  for (auto [name, content] : {std::pair{kPhoneNumbersFile, JoinCrLf(inPhone_.items())},
                               std::pair{kComputerNumbersFile, JoinCrLf(inComputer_.items())},
                               std::pair{kSignatureFile, signature}}) {
    // Files are written in order and the first failure is returned at once. Files already written
    // stay written, and both flags stay set, so NeedsSaving still reports true.
    if (auto written = WriteFileAtomically(folder / name, content); !written) return written;
  }
  modified_ = false;
  signatureEdited_ = false;
  return Ok();
}

void PhoneBook::AddComputerEntry(std::string_view name, std::string_view number) {
  inComputer_.Add(std::string(name) + ", " + std::string(number));
  modified_ = true;
}

void PhoneBook::ReplaceEntry(SortedList& list, size_t index, std::string_view name,
                             std::string_view number) {
  // Removing then adding re-sorts the edited entry, so its index can change: "Amma, 1" at index 0,
  // edited to Zoe, 9, ends up last.
  list.Remove(index);
  list.Add(std::string(name) + ", " + std::string(number));
  modified_ = true;
}

size_t PhoneBook::RemoveComputerEntries(std::vector<size_t> selected) {
  // Sorting and dropping duplicates, then removing from the highest index down, keeps lower
  // indices valid as entries go. With three entries, {1, 1, 7} becomes {1, 7}; 7 is skipped and
  // one entry is removed. modified_ is set even when nothing was removed.
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  size_t removed = 0;
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    if (*it < inComputer_.items().size()) inComputer_.Remove(*it), ++removed;
  }
  modified_ = true;
  return removed;
}

std::vector<std::string> PhoneBook::CollectRecipients(
    const std::vector<size_t>& selected_computer, const std::vector<size_t>& selected_phone) const {
  std::vector<std::string> recipients;
  auto collect = [&](const SortedList& list, std::vector<size_t> selected) {
    // Sorting makes recipients follow list order rather than selection order. Indices out of range
    // are skipped, and repeated indices are not removed.
    std::sort(selected.begin(), selected.end());
    for (size_t i : selected) {
      if (i < list.items().size()) recipients.push_back(EntryToRecipient(list.items()[i]));
    }
  };
  collect(inComputer_, selected_computer);
  collect(inPhone_, selected_phone);
  return recipients;
}

}  // namespace tavel::sms
