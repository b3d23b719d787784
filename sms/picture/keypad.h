// The console's on-screen key pad: buttons captioned with Tamil letters that type through
// the keystroke composer (Tamil99 keys, Tavel encoding) into the focused Tamil line.
#pragma once

#include <array>
#include <string_view>

#include "engine/in_program_composer.h"

namespace tavel::sms {

struct KeyPadButton {
  std::string_view caption;  // Tavel bytes as shown on the button
  char key;                  // the Tamil99 key it stands for
};

// Column by column, top to bottom, then the bottom row. The picture button has no caption.
inline constexpr std::array<KeyPadButton, 53> kKeyPadButtons = {{
    {"\x8D", 'h'}, {"\x9C", '['}, {"\xA5", 'o'}, {"\xB0", 'l'}, {"\xBA", 'j'}, {"\xE9", 'u'},
    {"\xC6", '\''}, {"\xCC", 'm'}, {"\xD2", 'n'}, {"\xD7", 'v'}, {"\xDD", '/'}, {"\xE3", 'y'},
    {"\x9A", 'b'}, {"\xA3", ']'}, {"\xAB", 'p'}, {"\xB5", ';'}, {"\xC0", 'k'}, {"\xEE", 'i'},
    {"\xF3", 'E'}, {"\xF9", 'R'}, {"\xF7", 'Q'}, {"\xF5", 'W'}, {"\xFB", 'T'}, {"\xFD", 'Y'},
    {"\x81", 'a'}, {"\x82", 'q'}, {"\x83", 's'}, {"\x84", 'w'}, {"\x85", 'd'}, {"\x86", 'e'},
    {"\x87", 'g'}, {"\x88", 't'}, {"\x89", 'r'}, {"\x8A", 'c'}, {"\x8B", 'x'}, {"\x8A\xE3", 'z'},
    {"\x8C", 'F'}, {"1", '1'}, {"2", '2'}, {"3", '3'}, {"4", '4'}, {"5", '5'},
    {"", 'f'}, {"6", '6'}, {"7", '7'}, {"8", '8'}, {"9", '9'}, {"0", '0'},
    {"space", ' '}, {"+", '+'}, {"-", '-'}, {".", '.'}, {",", ','},
}};

// The key of a caption; 0 for a caption not on the pad.
char KeyForCaption(std::string_view caption);

// The Tamil line that has the focus, as the key pad sees it.
class FocusedLine {
 public:
  virtual ~FocusedLine() = default;
  virtual void Backspace() = 0;                 // erase the character before the caret
  virtual void Character(unsigned char c) = 0;  // type one character at the caret
};

// The keystroke composer the pad calls: for each key, what to erase and insert.
class KeyPadComposer {
 public:
  virtual ~KeyPadComposer() = default;
  virtual engine::TextEdit Type(char key, int encoding, int layout) = 0;
};

// The in-program keystroke composer (the one the mailers use), with its own state for
// this program.
class InProgramKeyPadComposer final : public KeyPadComposer {
 public:
  engine::TextEdit Type(char key, int encoding, int layout) override {
    return composer_.Type(key, encoding, layout);
  }

 private:
  engine::InProgramComposer composer_;
};

inline constexpr std::string_view kSelectTamilLine = "Select a Tamil text field to input.";

class KeyPad {
 public:
  static constexpr int kEncoding = 1;  // Tavel
  static constexpr int kLayout = 1;    // Tamil99

  explicit KeyPad(KeyPadComposer& composer) : composer_(composer) {}

  // One button click; `line` is null when no Tamil line has the focus. Returns the status
  // bar text the click leaves (empty for none).
  std::string_view Click(std::string_view caption, FocusedLine* line);

 private:
  KeyPadComposer& composer_;
};

}  // namespace tavel::sms
