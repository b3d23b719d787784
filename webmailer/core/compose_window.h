// Decisions of the compose window that need no screen: the built-in key handling when the
// keyboard engine is absent, the status panel text, font sizes and the look-up word.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tavel/result.h"
#include "engine/in_program_composer.h"

namespace tavel::webmailer {

// The subject or body field as the key handling sees it.
class EditField {
 public:
  virtual ~EditField() = default;
  // Erases characters before the caret (backspace keystrokes in the window).
  virtual void EraseBeforeCaret(int count) = 0;
  // Sends one character as if typed.
  virtual void TypeCharacter(char c) = 0;
};

// The window's own Tamil typing. The window asks it about every character typed in the
// subject or the body and delivers the character it answers.
class BuiltInKeys {
 public:
  static constexpr int kCharSet = 2;  // the window always writes TSCII
  static constexpr int kVkF12 = 123;
  static constexpr int kVkBackquote = 192;

  explicit BuiltInKeys(int kbdType) : kbdType_(kbdType) {}

  // The character to deliver in place of `typed` (unchanged when not composed). With the
  // engine running the engine does the typing and nothing happens here.
  char KeyPress(char typed, EditField& field);

  // Key release of F12 or backquote without the engine: F12 switches the script. Answers
  // true when the script changed.
  bool KeyRelease(int virtualKey);

  bool tamilMode() const { return tamilMode_; }
  void set_tamilMode(bool on) { tamilMode_ = on; }
  bool engineRunning() const { return engineRunning_; }
  void set_engineRunning(bool on) { engineRunning_ = on; }
  int kbdType() const { return kbdType_; }
  void set_kbdType(int layout) { kbdType_ = layout; }
  char prevKey() const { return composer_.previousKey(); }
  int lastOutLen() const { return composer_.lastInsertLength(); }
  const engine::InProgramComposer& composer() const { return composer_; }

 private:
  engine::InProgramComposer composer_;
  bool tamilMode_ = true;
  bool engineRunning_ = false;
  int kbdType_ = 0;
};

// Status panel 1: "  Kbd: " + layout name + "  |  Mode: " + script. The engine's answers
// are used when it runs and has them; otherwise the window's own values.
std::string KeyboardStatusText(int kbdType, bool tamilMode, std::optional<std::string_view> engineLayoutName,
                               std::optional<bool> engineTamilMode);

// Body font sizes: +2; -2 only above 8 points. "NuvoFontSize" defaults to 12.
inline constexpr int kDefaultFontSize = 12;
int BiggerFontSize(int size);
int SmallerFontSize(int size);

// The dictionary plug-in's word: the selection up to 254 characters, cut at the first line
// break; an error with the window's message when nothing is left.
Result<std::string> LookupWord(std::string_view selection);
// The plug-in's parameters: "2 " + word + " " + the window's handle.
std::string LookupParameters(std::string_view word, unsigned long long windowHandle);

// Which conversion button the selection offers.
enum class ConversionOffer { None, TamilToRoman, RomanToTamil };
ConversionOffer OfferFor(std::string_view selection);

}  // namespace tavel::webmailer
