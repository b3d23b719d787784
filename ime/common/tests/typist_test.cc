/*
 * Tests the Typist against fakes: a composer whose letters each compose one Tamil letter, settings
 * held in plain fields, and a TypingOutput that logs every call as a line of text. The fixture
 * wires EngineServices to these fakes, attaches a context in Tamil mode and focuses it. Each test
 * therefore starts with an empty log and compares it with the exact sequence the framework and
 * control panel must receive.
 */
#include "ime/common/typist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavel/utf.h"

namespace tavel::ime {
namespace {

// Every letter composes one Tamil letter that no later key rewrites.
class FakeComposer : public hook::Composer {
 public:
  hook::ComposerEdit Press(uint32_t virtualKey, bool, int, int) override {
    ++presses;
    // Keys outside A to Z compose nothing, but every press is counted, which lets a test check
    // whether the composer was reached at all.
    if (virtualKey < 'A' || virtualKey > 'Z') return {};
    return {false, false, 0, u"\u0B95"};
  }
  void Reset() override {}
  void LoadTavelLayout() override { ++layoutLoads; }
  uint16_t PrevKey() const override { return 0; }
  uint16_t Translate(uint32_t virtualKey, bool) const override {
    // Shift (0x10) translates to nothing; every other key translates to its own code.
    return virtualKey == 0x10 ? 0 : static_cast<uint16_t>(virtualKey);
  }
  int presses = 0;
  int layoutLoads = 0;
};

class FakeShared : public hook::SharedSettings {
 public:
  int Layout() const override { return layout; }
  int Encoding() const override { return encoding; }
  void SetLayout(int value) override { layout = value; }
  int layout = 0;
  int encoding = 6;
};

// The framework's side, as one log of what reached it and the control panel, in order.
class Log : public TypingOutput {
 public:
  void Commit(std::u32string_view text) override { Add("commit ", text); }
  void ShowPreedit(std::u32string_view text) override { Add("preedit ", text); }
  void DeleteBefore(int count) override { lines.push_back("delete " + std::to_string(count)); }
  void SendBackspace() override { lines.push_back("backspace"); }
  bool SurroundingText() const override { return true; }
  void MenuChanged() override { lines.push_back("menu"); }
  void Add(std::string what, std::u32string_view text) {
    for (char32_t ch : text) AppendUtf8(what, ch);
    lines.push_back(what);
  }
  std::vector<std::string> lines;
};

class TypistTest : public ::testing::Test {
 protected:
  TypistTest() {
    services.shared = &shared;
    // The typist holds a reference to services, so filling them in here, before Attach asks for a
    // composer, is enough.
    services.newComposer = [this] {
      auto fake = std::make_unique<FakeComposer>();
      composer = fake.get();
      return fake;
    };
    services.toText = [](std::u16string_view units, int) {
      return std::u32string(units.begin(), units.end());
    };
    services.setLayout = [this](int layout) { shared.layout = layout; };
    services.setEncoding = [this](int encoding) { shared.encoding = encoding; };
    services.sendToHost = [this](int id) { log.lines.push_back("host " + std::to_string(id)); };
    services.notify = [](std::string_view, std::string_view) {};
    services.layoutName = [](int) { return std::string_view("Tavel"); };
    services.encodingName = [](int) { return std::string_view("Unicode"); };
    app.tamilMode = true;
    typist.Attach(context, app);
    typist.FocusIn(log);
    // FocusIn logged a menu redraw; clearing it keeps that line out of every test's expectations.
    log.lines.clear();
  }
  KeyRoute Key(uint32_t keysym, uint32_t keycode, bool ctrl = false) {
    KeyInput key;
    key.keysym = keysym;
    key.keycode = keycode;
    key.ctrl = ctrl;
    // Only ASCII symbols carry typed text, so Tamil and function-key symbols type nothing when
    // passed.
    key.text = keysym < 0x80 ? keysym : 0;
    return typist.Key(key, log);
  }

  FakeShared shared;
  EngineServices services;
  FakeComposer* composer = nullptr;
  TypingContext context;
  hook::ProcessState app;
  Typist typist{services};
  Log log;
};

TEST_F(TypistTest, MenuCommandsAreDecodedFromTheItemName) {
  struct Case {
    const char* name;
    bool checked;
    std::vector<std::string> log;
    int layout;
    int encoding;
    bool tamil;
  };
  const Case cases[] = {
      // Commands for the control panel go out after the pending text is committed.
      {"49002", true, {"commit க", "preedit ", "host 49002"}, 0, 6, true},
      {"49101", true, {"menu"}, 1, 6, true},
      {"49101", false, {"menu"}, 0, 6, true},  // a radio item being unchecked sets nothing
      {"49209", true, {"menu"}, 0, 9, true},
      {"49001", true, {"commit க", "preedit ", "menu"}, 0, 6, false},
      {"mode", true, {"commit க", "preedit ", "menu"}, 0, 6, false},
      // Names that are not the engine's commands do nothing.
      {"menu.3", true, {}, 0, 6, true},
      {"4900199999999", true, {}, 0, 6, true},
      {"", true, {}, 0, 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from layout 0, encoding 6, Tamil mode on and a fresh syllable க pending, so
    // any commit in the expected log is that syllable.
    shared.layout = 0;
    shared.encoding = 6;
    app.tamilMode = true;
    typist.Drop();
    Key('k', 37);
    log.lines.clear();
    // For 4900199999999 the parse reaches 4900199, which is over a million, and the next digit
    // makes it return; menu.3 stops at the dot.
    typist.Activate(c.name, c.checked, log);
    EXPECT_EQ(log.lines, c.log);
    EXPECT_EQ(shared.layout, c.layout);
    EXPECT_EQ(shared.encoding, c.encoding);
    EXPECT_EQ(typist.TamilMode(), c.tamil);
  }
}

TEST_F(TypistTest, PendingTextIsCommittedByFinishButNotByDrop) {
  Key('k', 37);
  // Drop ends the syllable without committing, so the log keeps only the pre-edit of the first
  // key.
  typist.Drop();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"preedit க"}));
  Key('k', 37);
  log.lines.clear();
  // Finish commits the pending syllable, then hides the shown pre-edit with an empty one.
  typist.Finish(log);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"commit க", "preedit "}));
}

TEST_F(TypistTest, PasswordFieldsAndTaskKeys) {
  typist.SetPassword(true);
  EXPECT_EQ(Key('k', 37), KeyRoute::kPass);
  // A password field passes the key before the composer is asked, so no press is counted.
  EXPECT_EQ(composer->presses, 0);
  typist.SetPassword(false);

  SetTaskKeysDisabled(true);
  EXPECT_EQ(Key(0xFFC2, 63), KeyRoute::kTaken);               // F5
  EXPECT_EQ(Key(0xFFEB, 125), KeyRoute::kTaken);              // Super
  // Escape is a task key only with Ctrl held, unlike F5 and Super.
  EXPECT_EQ(Key(0xFF1B, 1, true), KeyRoute::kTaken);          // Ctrl+Escape
  EXPECT_EQ(Key(0xFF1B, 1), KeyRoute::kPass);                 // Escape alone
  SetTaskKeysDisabled(false);
  EXPECT_EQ(Key(0xFFC2, 63), KeyRoute::kPass);
}

TEST_F(TypistTest, ALayoutChangedElsewhereReloadsTheUserKeysAndRedrawsTheMenu) {
  Key('k', 37);
  const int loads = composer->layoutLoads;
  log.lines.clear();
  // Simulates another process changing the layout in the shared block.
  shared.layout = 2;
  Key('k', 37);
  EXPECT_EQ(composer->layoutLoads, loads + 1);
  ASSERT_FALSE(log.lines.empty());
  // The redraw comes before the key's own output.
  EXPECT_EQ(log.lines.front(), "menu");
}

}  // namespace
}  // namespace tavel::ime
