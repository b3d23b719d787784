#include "sms/picture/keypad.h"

#include <cstring>

namespace tavel::sms {

char KeyForCaption(std::string_view caption) {
  for (const auto& button : kKeyPadButtons) {
    if (button.caption == caption) return button.key;
  }
  return 0;
}

std::string_view KeyPad::Click(std::string_view caption, FocusedLine* line) {
  if (line == nullptr) return kSelectTamilLine;
  const char key = KeyForCaption(caption);
  const auto code = static_cast<unsigned char>(key);
  if (code < 32 || code == 127) return {};

  std::array<char, kKeyPadBufferSize> buffer{};
  const uint16_t result = composer_.ComposeKey(key, previousKey_, buffer, kEncoding, kLayout);
  previousKey_ = key;
  const unsigned high = result >> 8;
  if (high == 255) {
    line->Character(code);
    return {};
  }
  const size_t erase = high != 0 ? high : lastOutputLength_;
  if ((result & 0xFF) != 0) {
    for (size_t i = 0; i < erase; ++i) line->Backspace();
  }
  const size_t length = strnlen(buffer.data(), buffer.size());
  lastOutputLength_ = length;
  for (size_t i = 0; i < length; ++i) line->Character(static_cast<unsigned char>(buffer[i]));
  return {};
}

}  // namespace tavel::sms
