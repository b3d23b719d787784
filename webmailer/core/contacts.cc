/*
 * Reads, searches and edits the contact files. `ReadContactFile` turns a file into lines, or into
 * no list when the file is missing; those lines feed the recipient list, the `ContactBook`
 * look-ups and the `ContactListEditor`. Contact lines are split into address, Tamil name and
 * English name at their comma and parentheses, and are built back in the same shape. The editor
 * keeps every line, comments included, in memory and writes them with CR LF ends through
 * `WriteFileAtomically`.
 */
#include "webmailer/core/contacts.h"

#include <system_error>

#include "tavel/files.h"
#include "tavel/text.h"

namespace tavel::webmailer {
namespace {

// Only a '#' in the very first column makes a comment; a line with blanks before its '#' counts as
// a contact.
bool IsComment(std::string_view line) { return !line.empty() && line.front() == '#'; }

// A case-sensitive substring test anywhere in the line, so any line holding either word, even
// inside a name, ends the list.
bool EndsList(std::string_view line) {
  return line.find("End") != std::string_view::npos || line.find("END") != std::string_view::npos;
}

// Everything before the first comma; a line without a comma comes back whole, since `npos` keeps
// the full length.
std::string AddressOf(std::string_view line) {
  return std::string(line.substr(0, line.find(',')));
}

// The first contact line holding `text`, user list first. Comment lines are not contacts,
// and an empty text would match every line, so it finds nothing.
const std::string* FindContact(const ContactBook& book, std::string_view text) {
  if (text.empty()) return nullptr;
  for (const auto* list : {&book.user, &book.station}) {
    for (const auto& line : *list) {
      // A plain substring match: text found anywhere in the address or the names counts, and the
      // first such line wins.
      if (!IsComment(line) && line.find(text) != std::string::npos) return &line;
    }
  }
  return nullptr;
}

// Gives "# --- Created: " followed by the date; the leading '#' keeps header lines out of every
// contact search and edit.
std::string HeaderLine(std::string_view what, std::string_view date) {
  return "# --- " + std::string(what) + ": " + std::string(date);
}

}  // namespace

Result<std::optional<std::vector<std::string>>> ReadContactFile(const std::filesystem::path& path) {
  std::error_code ec;
  // A failing existence check (`ec` set) is an error naming the path; a clean false means no file
  // and gives an empty optional rather than an error.
  if (!std::filesystem::exists(path, ec)) {
    if (ec) return Error{path.string() + ": " + ec.message()};
    return std::optional<std::vector<std::string>>();
  }
  auto bytes = ReadWholeFile(path);
  if (!bytes) return bytes.error();
  return std::optional<std::vector<std::string>>(SplitLinesCopied(*bytes));
}

std::string DisplayText(std::string_view line) {
  const size_t blank = line.find(' ');
  // A line without a blank has no names; show it whole rather than drop the contact.
  return std::string(blank == std::string_view::npos ? line : line.substr(blank));
}

RecipientList RecipientsFromLines(const std::optional<std::vector<std::string>>& lines) {
  RecipientList list;
  // No file gives the prompt item and a free field; an existing but empty file gives an empty list
  // that cannot be typed into.
  if (!lines) {
    list.items.emplace_back(kEnterEmailAddress);
    list.editable = true;
    return list;
  }
  for (const auto& line : *lines) {
    // The end marker is tested before the comment test, so a comment line holding "End" also ends
    // the list.
    if (EndsList(line)) break;
    // Lines that `Trim` leaves empty are skipped along with comments.
    if (IsComment(line) || Trim(line).empty()) continue;
    list.items.push_back(DisplayText(line));
  }
  return list;
}

Result<RecipientList> LoadContactList(const std::filesystem::path& path) {
  auto lines = ReadContactFile(path);
  if (!lines) return lines.error();
  return RecipientsFromLines(*lines);
}

// Both files are read before either is stored, so any read error returns no book; a missing file
// just leaves that list empty.
Result<ContactBook> ContactBook::Load(const std::filesystem::path& userList,
                                      const std::filesystem::path& stationList) {
  ContactBook book;
  auto user = ReadContactFile(userList);
  if (!user) return user.error();
  auto station = ReadContactFile(stationList);
  if (!station) return station.error();
  if (*user) book.user = std::move(**user);
  if (*station) book.station = std::move(**station);
  return book;
}

std::string ContactBook::LookupEmail(std::string_view text) const {
  // Any text holding '@' is returned unchanged, without consulting either list.
  if (text.find('@') != std::string_view::npos) return std::string(text);
  const std::string* line = FindContact(*this, text);
  return line ? AddressOf(*line) : std::string();
}

std::string ContactBook::LookupDisplayName(std::string_view address) const {
  // Only an address is searched for; a name or an empty text answers empty.
  if (address.find('@') == std::string_view::npos) return {};
  const std::string* line = FindContact(*this, address);
  return line ? DisplayText(*line) : std::string();
}

StationCheck IsStationAddress(std::string_view address, const std::vector<std::string>& stationLines) {
  if (address.find('@') == std::string_view::npos) {
    return {false, std::string(address) + " is not a valid email address"};
  }
  for (const auto& line : stationLines) {
    if (!IsComment(line) && line.find(address) != std::string::npos) return {true, {}};
  }
  return {false, {}};
}

ContactFields SplitContactLine(std::string_view line) {
  ContactFields fields;
  const size_t comma = line.find(',');
  fields.address = std::string(Trim(line.substr(0, comma)));
  if (comma == std::string_view::npos) return fields;
  // `rest` starts at the comma itself; the loop below strips it along with any further commas and
  // blanks.
  std::string_view rest = line.substr(comma);
  while (!rest.empty() && (rest.front() == ',' || rest.front() == ' ')) rest.remove_prefix(1);
  const size_t open = rest.find('(');
  fields.nameTamil = std::string(Trim(rest.substr(0, open)));
  if (open == std::string_view::npos) return fields;
  // `rest` starts at '(', which the loop strips along with the blanks after it.
  rest = rest.substr(open);
  while (!rest.empty() && (rest.front() == '(' || rest.front() == ' ')) rest.remove_prefix(1);
  // Without a ')' the English name runs to the end of the line.
  fields.nameEnglish = std::string(Trim(rest.substr(0, rest.find(')'))));
  return fields;
}

std::string BuildContactLine(std::string_view address, std::string_view nameTamil,
                             std::string_view nameEnglish) {
  // The shape `SplitContactLine` reads back; with an empty English name the line still ends in "
  // ()".
  return std::string(Trim(address)) + ", " + std::string(Trim(nameTamil)) + " (" +
         std::string(Trim(nameEnglish)) + ")";
}

RecipientNames SplitRecipientNames(std::string_view text) {
  if (text.find('@') != std::string_view::npos) return {};
  RecipientNames names;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // Display texts begin with the blank that `DisplayText` keeps, which was stripped above.
  // Example: " Tamil (Eng)" gives "Tamil" and "Eng"; without '(' the whole text is the Tamil name.
  const size_t open = text.find('(');
  names.tamil = std::string(Trim(text.substr(0, open)));
  if (open != std::string_view::npos) {
    std::string_view english = text.substr(open + 1);
    names.english = std::string(Trim(english.substr(0, english.find(')'))));
  }
  return names;
}

std::string ContactFileText(const std::vector<std::string>& lines) {
  std::string out;
  // Every line, the last included, gets CR LF, so a written file always ends in a line break.
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

Result<ContactListEditor> ContactListEditor::Open(const std::filesystem::path& path,
                                                  std::string_view today) {
  auto existing = ReadContactFile(path);
  if (!existing) return existing.error();
  ContactListEditor editor;
  editor.path_ = path;
  // A fresh header has three lines: the title, then Created and Updated carrying today's date.
  const std::vector<std::string> header = {"# --- NuvoMailer USER AddressBook",
                                           HeaderLine("Created", today), HeaderLine("Updated", today)};
  if (!*existing) {
    editor.lines_ = header;
  } else if ((*existing)->size() < 3) {
    // Too short to hold the header: put a fresh one in front and keep what is there.
    editor.lines_ = header;
    editor.lines_.insert(editor.lines_.end(), (*existing)->begin(), (*existing)->end());
  } else {
    // With three or more lines, index 2 is replaced by the Updated line whatever it held before.
    editor.lines_ = std::move(**existing);
    editor.lines_[2] = HeaderLine("Updated", today);
  }
  // The refreshed lines are written at once, but `changed_` stays false, so a Cancel straight
  // after opening closes without asking.
  auto written = WriteFileAtomically(path, ContactFileText(editor.lines_));
  if (!written) return written.error();
  return editor;
}

bool ContactListEditor::CanEdit(size_t index) const {
  // Out-of-range indexes and '#' lines are refused, which also keeps the header lines from being
  // edited or deleted.
  return index < lines_.size() && !IsComment(lines_[index]);
}

std::optional<ContactFields> ContactListEditor::FieldsAt(size_t index) const {
  if (!CanEdit(index)) return std::nullopt;
  return SplitContactLine(lines_[index]);
}

void ContactListEditor::Add(std::string line) {
  if (line.empty()) return;
  lines_.push_back(std::move(line));
  changed_ = true;
}

bool ContactListEditor::Replace(size_t index, std::string line) {
  if (line.empty() || !CanEdit(index)) return false;
  lines_[index] = std::move(line);
  changed_ = true;
  return true;
}

std::optional<size_t> ContactListEditor::Delete(size_t index) {
  if (!CanEdit(index)) return std::nullopt;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
  changed_ = true;
  // When the list becomes empty, nothing is selected.
  if (lines_.empty()) return std::nullopt;
  // Example: with 5 lines, deleting index 4 leaves 4 lines and selects 3; deleting index 1 selects
  // 1, the line formerly at 2.
  return index < lines_.size() ? index : lines_.size() - 1;
}

std::filesystem::path RecipientSource::LoadedList() const {
  // Both lists are read from `userHome_`; the station list gets there through `EnsureStationList`.
  return userHome_ / (userList_ ? kUserListFile : kStationListFile);
}

std::string_view RecipientSource::SwitchHint() const {
  // The hint names the list a click switches to, the opposite of the one loaded.
  return userList_ ? "Open Nuvo's contact list" : "Open my contact list";
}

std::string_view RecipientSource::Switch() {
  // The returned status names the list that is loaded after the flip.
  userList_ = !userList_;
  return userList_ ? "My contact list loaded" : "Nuvo's contact list loaded";
}

Status EnsureStationList(const std::filesystem::path& userHome, const std::filesystem::path& mailerHome) {
  const auto target = userHome / kStationListFile;
  std::error_code ec;
  // `ec` is not examined here: a failing check counts as no file, so the copy is attempted and a
  // failing check on the source answers Ok.
  if (std::filesystem::exists(target, ec)) return Ok();
  const auto source = mailerHome / kStationListFile;
  if (!std::filesystem::exists(source, ec)) return Ok();
  auto bytes = ReadWholeFile(source);
  if (!bytes) return bytes.error();
  // Copies the bytes as read, line ends unchanged.
  return WriteFileAtomically(target, *bytes);
}

// Writes whatever lines are held, whether or not anything changed.
Status ContactListEditor::Save() const { return WriteFileAtomically(path_, ContactFileText(lines_)); }

}  // namespace tavel::webmailer
