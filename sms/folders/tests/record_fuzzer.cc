/*
 * Fuzz entry point: arbitrary bytes are parsed as a record line, then formatted as a list line.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sms/folders/message_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const auto record = tavel::sms::ParseRecord(line);
  (void)tavel::sms::ListLine(record);
  return 0;
}
