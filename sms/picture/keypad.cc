/*
 * Turns a key pad click into edits of the focused line: it maps the caption to a Tamil99 key and
 * applies the erase and insert that the composer returns.
 */
#include "sms/picture/keypad.h"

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
  // This also covers captions not on the pad, whose key is 0, so the composer is not called for
  // them.
  if (code < 32 || code == 127) return {};

  const engine::TextEdit edit = composer_.Type(key, kEncoding, kLayout);
  if (edit.pass) {
    line->Character(code);
    return {};
  }
  for (int i = 0; i < edit.erase; ++i) line->Backspace();
  for (const char c : edit.text) line->Character(static_cast<unsigned char>(c));
  return {};
}

}  // namespace tavel::sms
