// Message folders: text files of saved and sent messages, one record a line.
//
// A record is {V<version>}{D<dd-mm-yy hh:mm>}{T{l1}{l2}{l3}{l4}}{{E<line>}...}{R<n>{<entry>}...}{F<3 flags>}
// followed by LF. Tamil lines are stored as typed (Tavel bytes), the English text in the
// Windows code page.
#pragma once

#include <array>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tavel/result.h"

namespace tavel::sms {

// One message as the console holds it when saving.
struct OutgoingRecord {
  std::string version;                 // e.g. "1.0"
  std::array<std::string, 4> tamil;    // edTamilLine1..4
  std::string english;                 // lines separated by CR LF, LF or CR
  std::vector<std::string> recipients; // recipient list entries in list order
  bool picture = true, text = true, signature = true;  // the three "Include" boxes
};

// One record as read back.
struct MESGREC {
  std::string version;
  std::string date;
  std::array<std::string, 4> tamil;
  std::string text;   // English lines joined with CR LF
  std::string flags;  // three characters '1' or '0'
  std::vector<std::string> recipients;
};

// The record line (with its LF) for `message` saved at local time `when`.
std::string BuildRecord(const OutgoingRecord& message, const std::tm& when);

// Parses one line; tolerant of any malformed input (missing braces, bad counts).
MESGREC ParseRecord(std::string_view line);

// The line shown in the message list: date | recipient (25 wide)...  | Tamil 1 Tamil 2...
std::string ListLine(const MESGREC& record);

// The number a recipient entry sends to: the entry up to its first comma.
std::string_view RecipientNumber(std::string_view entry);

// Whether a message has anything worth saving ("Nothing to save!" otherwise).
bool HasContent(const OutgoingRecord& message);

// Appends one record to a folder file, creating it when missing. The error message is
// "Cannot open file " + path.
Status AppendRecord(const std::filesystem::path& folder, std::string_view record);

// A folder file loaded as lines. Loading a missing file fails with
// "The folder " + path + " does not exist or has not been created".
class MessageFolder {
 public:
  static Result<MessageFolder> Load(const std::filesystem::path& path);

  const std::filesystem::path& path() const { return path_; }
  const std::vector<std::string>& lines() const { return lines_; }
  std::vector<std::string> ListLines() const;

  // Removes record `index` and rewrites the whole file (through a temporary file, so a
  // failure leaves the folder as it was). Status text on success: "1 Message Deleted".
  Status Delete(size_t index);

 private:
  std::filesystem::path path_;
  std::vector<std::string> lines_;
};

}  // namespace tavel::sms
