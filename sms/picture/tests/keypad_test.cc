#include "sms/picture/keypad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tavel::sms {
namespace {

// Records what the pad delivers: "<" for a backspace, the character otherwise.
class RecordingLine : public FocusedLine {
 public:
  void Backspace() override { events += '<'; }
  void Character(unsigned char c) override { events += static_cast<char>(c); }
  std::string events;
};

// Answers each call with the next scripted result and records the keys it was given.
class ScriptedComposer : public KeyPadComposer {
 public:
  struct Answer {
    uint16_t result;
    const char* text;
  };
  explicit ScriptedComposer(std::vector<Answer> answers) : answers_(std::move(answers)) {}
  uint16_t ComposeKey(char key, char previousKey, std::span<char, kKeyPadBufferSize> out, int encoding,
                      int layout) override {
    calls.push_back({key, previousKey, encoding, layout});
    const Answer a = answers_.at(next_++);
    std::strcpy(out.data(), a.text);
    return a.result;
  }
  struct Call {
    char key, previous;
    int encoding, layout;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;

 private:
  std::vector<Answer> answers_;
  size_t next_ = 0;
};

TEST(KeyPadTable, CaptionsGiveTamil99Keys) {
  const std::pair<std::string, char> cases[] = {
      {"\x8D", 'h'}, {"\xE3", 'y'}, {"\xFD", 'Y'}, {"\x8A", 'c'},
      {"\x8A\xE3", 'z'},  // two-byte caption, one key
      {"", 'f'},          // the picture button
      {"space", ' '}, {",", ','}, {"0", '0'},
      {"\xE3\x8A", 0}, {"x", 0}, {"Space", 0},
  };
  for (const auto& [caption, key] : cases) EXPECT_EQ(KeyForCaption(caption), key) << caption;
}

TEST(KeyPad, WithoutAFocusedLineOnlyTheStatusChanges) {
  ScriptedComposer composer({});
  KeyPad pad(composer);
  EXPECT_EQ(pad.Click("\x8D", nullptr), kSelectTamilLine);
  EXPECT_TRUE(composer.calls.empty());
}

TEST(KeyPad, UnknownCaptionDoesNothing) {
  ScriptedComposer composer({});
  KeyPad pad(composer);
  RecordingLine line;
  EXPECT_EQ(pad.Click("?", &line), "");
  EXPECT_TRUE(composer.calls.empty());
  EXPECT_EQ(line.events, "");
}

TEST(KeyPad, ComposerResultsBecomeBackspacesAndCharacters) {
  ScriptedComposer composer({
      {0x0000, "\x8D"},      // new letter: insert only
      {0x0001, "\x8D\x91"},  // erase what was inserted last (1), then insert two
      {0x0101, "\x99"},      // erase exactly one
      {0xFF00, ""},          // not handled: the key itself
      {0x0001, "\x8E"},      // erase last insertion's length (1, from the 0x0101 step)
      {0x0200, "AB"},        // a count without the erase flag erases nothing
  });
  KeyPad pad(composer);
  RecordingLine line;
  pad.Click("\x8D", &line);
  EXPECT_EQ(line.events, "\x8D");
  pad.Click("\x82", &line);
  EXPECT_EQ(line.events, "\x8D<\x8D\x91");
  pad.Click("\x8D", &line);
  EXPECT_EQ(line.events, "\x8D<\x8D\x91<\x99");
  line.events.clear();
  pad.Click("\x8A\xE3", &line);
  EXPECT_EQ(line.events, "z");
  line.events.clear();
  pad.Click("\x81", &line);
  EXPECT_EQ(line.events, "<\x8E");
  line.events.clear();
  pad.Click("+", &line);
  EXPECT_EQ(line.events, "AB");

  const std::vector<ScriptedComposer::Call> want = {
      {'h', 0, 1, 1}, {'q', 'h', 1, 1}, {'h', 'q', 1, 1}, {'z', 'h', 1, 1}, {'a', 'z', 1, 1}, {'+', 'a', 1, 1}};
  EXPECT_EQ(composer.calls, want);
}

// A simulated edit field: backspace erases before the caret at the end.
class TextLine : public FocusedLine {
 public:
  void Backspace() override {
    if (!text.empty()) text.pop_back();
  }
  void Character(unsigned char c) override { text += static_cast<char>(c); }
  std::string text;
};

TEST(KeyPad, TypesTamilThroughTheInProgramComposer) {
  InProgramKeyPadComposer composer;
  KeyPad pad(composer);
  TextLine line;
  // க then the long a: கா.
  for (const char* caption : {"\x8D", "\x82"}) pad.Click(caption, &line);
  EXPECT_EQ(line.text, "\x8D\x91");
  pad.Click("space", &line);
  EXPECT_EQ(line.text.back(), ' ');
}

}  // namespace
}  // namespace tavel::sms
