#include "sms/picture/keypad.h"

#include <gtest/gtest.h>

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

// Answers each call with the next scripted edit and records the keys it was given.
class ScriptedComposer : public KeyPadComposer {
 public:
  explicit ScriptedComposer(std::vector<engine::TextEdit> answers) : answers_(std::move(answers)) {}
  engine::TextEdit Type(char key, int encoding, int layout) override {
    calls.push_back({key, encoding, layout});
    return answers_.at(next_++);
  }
  struct Call {
    char key;
    int encoding, layout;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;

 private:
  std::vector<engine::TextEdit> answers_;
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

TEST(KeyPad, ComposerEditsBecomeBackspacesAndCharacters) {
  ScriptedComposer composer({
      {false, 0, "\x8D"},      // new letter: insert only
      {false, 1, "\x8D\x91"},  // erase one, then insert two
      {false, 1, "\x99"},
      {true, 0, ""},            // not handled: the key itself
      {false, 2, "\x8E"},
      {false, 0, "AB"},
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
  EXPECT_EQ(line.events, "<<\x8E");
  line.events.clear();
  pad.Click("+", &line);
  EXPECT_EQ(line.events, "AB");

  const std::vector<ScriptedComposer::Call> want = {
      {'h', 1, 1}, {'q', 1, 1}, {'h', 1, 1}, {'z', 1, 1}, {'a', 1, 1}, {'+', 1, 1}};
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
