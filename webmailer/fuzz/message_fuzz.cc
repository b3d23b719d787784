// Message files come from anywhere (mail programs, other users): the reader must take any
// bytes in both formats.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "webmailer/core/message_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavel::webmailer;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ContactBook book;
  book.station = {"news@nuvofm.com, \xBE\xA1 (News Desk)", "x@y, z (w)"};
  (void)ParseMessageFile(bytes, false, book);
  (void)ParseMessageFile(bytes, true, book);
  (void)DecodeQuotedPrintable(bytes);
  return 0;
}
