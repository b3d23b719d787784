#include "sms/picture/keypad.h"

#include <cstring>

namespace tavel::sms {

char KeyForCaption(std::string_view caption) {
  for (const auto& button : kKeyPadButtons) {
    if (button.caption == caption) return button.key;
  }
  return 0;
}

uint16_t EngineKeyPadComposer::ComposeKey(char key, char previousKey, std::span<char, kKeyPadBufferSize> out,
                                          int encoding, int layout) {
  out[0] = 0;
  const engine::KeyEdit edit = composer_.Compose(static_cast<unsigned char>(key),
                                                 static_cast<unsigned char>(previousKey), encoding, layout);
  if (edit.passThrough) return 0xFF00;
  const std::u16string_view text = edit.text();
  size_t n = 0;
  for (; n < text.size() && n + 1 < out.size(); ++n) out[n] = static_cast<char>(text[n] & 0xFF);
  out[n] = 0;
  return static_cast<uint16_t>(((edit.eraseUnits & 0xFF) << 8) | (edit.replace ? 1 : 0));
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
