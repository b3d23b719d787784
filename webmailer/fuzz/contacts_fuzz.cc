// Contact files and the gateway's replies are outside input: every reader of them must
// take any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tavel/text.h"
#include "webmailer/core/contacts.h"
#include "webmailer/core/gateway.h"

// Fuzzes the contact and gateway readers. The input is split into lines, and the same lines feed
// recipient parsing, both contact books, the lookups chained on each item, contact-line splitting
// and rebuilding, and update-reply parsing. Every result is discarded; the target only needs these
// calls to take any bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavel::webmailer;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto lines = tavel::SplitLinesCopied(bytes);
  const RecipientList list = RecipientsFromLines(lines);
  ContactBook book;
  // Putting the input in both the user and the station book makes every lookup search fuzzed
  // entries.
  book.user = lines;
  book.station = lines;
  for (const auto& item : list.items) {
    // The email found for each item feeds the next two calls, so lookups run on their own output
    // as well.
    const std::string email = book.LookupEmail(item);
    (void)book.LookupDisplayName(email);
    (void)IsStationAddress(email, book.station);
    (void)SplitRecipientNames(item);
  }
  for (const auto& line : lines) {
    const ContactFields f = SplitContactLine(line);
    (void)BuildContactLine(f.address, f.nameTamil, f.nameEnglish);
  }
  if (auto notice = ParseUpdateReply(bytes)) (void)UpdateQuestion(*notice);
  return 0;
}
