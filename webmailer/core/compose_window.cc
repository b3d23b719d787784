/*
 * Screen-free logic of the compose window. `BuiltInKeys` runs each typed character through the
 * in-program composer, unless the engine is running, and writes any composed text into an
 * `EditField`. The file also builds the status text, steps the font size, extracts the dictionary
 * look-up word and chooses the conversion offer.
 */
#include "webmailer/core/compose_window.h"

#include "webmailer/core/message_file.h"

namespace tavel::webmailer {

// Composed text leaves in two ways: every byte but the last is typed into the field, and the last
// is returned for the window to deliver in place of the key. Example: after erasing one character,
// a three-byte edit types bytes 0 and 1 and answers byte 2.
char BuiltInKeys::KeyPress(char typed, EditField& field) {
  if (engineRunning_) return typed;
  if (!tamilMode_) {
    // Roman typing keeps ending the syllable, so Tamil starts afresh after a switch.
    composer_.EndSyllable(kCharSet, kbdType_);
    return typed;
  }
  const auto code = static_cast<unsigned char>(typed);
  if (code == 8 || code >= 127) return typed;  // backspace and the rest leave the state alone
  const engine::TextEdit edit = composer_.Type(typed, kCharSet, kbdType_);
  if (edit.pass) return typed;
  if (edit.erase > 0) field.EraseBeforeCaret(edit.erase);
  // An edit that only erased still delivers the typed key itself.
  if (edit.text.empty()) return typed;
  for (size_t i = 0; i + 1 < edit.text.size(); ++i) field.TypeCharacter(edit.text[i]);
  return edit.text.back();
}

bool BuiltInKeys::KeyRelease(int virtualKey) {
  // Any other key, or a running engine, answers false and leaves the mode as it is.
  if (engineRunning_ || virtualKey != kVkF12) return false;
  tamilMode_ = !tamilMode_;
  return true;
}

std::string KeyboardStatusText(int kbdType, bool tamilMode, std::optional<std::string_view> engineLayoutName,
                               std::optional<bool> engineTamilMode) {
  std::string layout;
  if (engineLayoutName) {
    layout = *engineLayoutName;
  } else {
    layout = kbdType == 0 ? "Tavel" : kbdType == 1 ? "Tamil99" : "Unknown";
  }
  // An engine answer, when present, overrides the window's own mode; only a missing one falls back
  // to `tamilMode`.
  const bool tamil = engineTamilMode.value_or(tamilMode);
  return "  Kbd: " + layout + "  |  Mode: " + (tamil ? "Tamil" : "Roman");
}

int BiggerFontSize(int size) { return size + 2; }
// Sizes of 8 or below come back unchanged, so shrinking stops there: 12 → 10 → 8 → 8, or 9 → 7 →
// 7.
int SmallerFontSize(int size) { return size > 8 ? size - 2 : size; }

Result<std::string> LookupWord(std::string_view selection) {
  // The 254-character cut comes before the line-break cut, and `npos` from `find_first_of` keeps
  // the whole word. Example: "abc\r\ndef" gives "abc", while a selection starting with a line
  // break leaves nothing and yields the error.
  std::string_view word = selection.substr(0, 254);
  word = word.substr(0, word.find_first_of("\r\n"));
  if (word.empty()) return Error{"No Selection Available !"};
  return std::string(word);
}

std::string LookupParameters(std::string_view word, unsigned long long windowHandle) {
  return "2 " + std::string(word) + " " + std::to_string(windowHandle);
}

ConversionOffer OfferFor(std::string_view selection) {
  if (selection.empty()) return ConversionOffer::None;
  return HasTamilBytes(selection) ? ConversionOffer::TamilToRoman : ConversionOffer::RomanToTamil;
}

}  // namespace tavel::webmailer
