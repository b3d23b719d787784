#include "webmailer/core/compose_window.h"

#include <array>

#include "webmailer/core/message_file.h"

namespace tavel::webmailer {

char BuiltInKeys::KeyPress(char typed, EditField& field) {
  if (engineRunning_) return typed;
  std::array<char, kComposeBufferSize> buffer{};
  const auto code = static_cast<unsigned char>(typed);
  if (!tamilMode_) {
    // Roman typing keeps ending the syllable, so Tamil starts afresh after a switch.
    composer_.ComposeKey(' ', prevKey_, buffer, kCharSet, kbdType_);
    prevKey_ = 0;
    lastOutLen_ = 0;
    return typed;
  }
  if (code == 8 || code >= 127) return typed;  // backspace and the rest leave the state alone
  if (code <= 32) {
    composer_.ComposeKey(typed, prevKey_, buffer, kCharSet, kbdType_);
    prevKey_ = typed;
    lastOutLen_ = 0;
    return typed;
  }
  const ComposeKeyResult result = composer_.ComposeKey(typed, prevKey_, buffer, kCharSet, kbdType_);
  prevKey_ = typed;
  if (result.passThrough()) return typed;
  if (result.replace()) {
    const int erase = result.eraseCount() > 0 ? result.eraseCount() : lastOutLen_;
    if (erase > 0) field.EraseBeforeCaret(erase);
  }
  const std::string_view text(buffer.data());
  lastOutLen_ = static_cast<int>(text.size());
  if (text.empty()) return typed;
  for (size_t i = 0; i + 1 < text.size(); ++i) field.TypeCharacter(text[i]);
  return text.back();
}

bool BuiltInKeys::KeyRelease(int virtualKey) {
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
  const bool tamil = engineTamilMode.value_or(tamilMode);
  return "  Kbd: " + layout + "  |  Mode: " + (tamil ? "Tamil" : "Roman");
}

int BiggerFontSize(int size) { return size + 2; }
int SmallerFontSize(int size) { return size > 8 ? size - 2 : size; }

Result<std::string> LookupWord(std::string_view selection) {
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
