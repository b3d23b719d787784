#include "platform/playback/playback.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/bus/bus.h"
#include "platform/testing/testing.h"

// Last: Xlib's macros (Status, None, Bool) would break the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

using namespace tavel::platform;
using Kind = KeyEvent::Kind;

// A private X server with one focused window that records the keys it receives.
class PlaybackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static auto bus = tavel::testing::PrivateSessionBus::Start();
    ASSERT_TRUE(bus) << bus.error().message;
  }

  void SetUp() override {
    server_.emplace(tavel::testing::PrivateXServer::Start());
    ASSERT_TRUE(*server_) << (*server_).error().message;
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 100, 100, 0, 0, 0);
    XSelectInput(display_, window_, KeyPressMask | StructureNotifyMask);
    XMapWindow(display_, window_);
    XEvent event;
    do XNextEvent(display_, &event); while (event.type != MapNotify);
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
  }

  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  // The keys pressed in the window, as keysym names with "C-", "S-" and "A-" for the
  // modifiers in effect; modifier keys themselves are left out.
  std::vector<std::string> Received() {
    XSync(display_, False);
    std::vector<std::string> keys;
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != KeyPress) continue;
      char text[8];
      KeySym sym = NoSymbol;
      XLookupString(&event.xkey, text, sizeof text, &sym, nullptr);
      if (IsModifierKey(sym)) continue;
      std::string name;
      if (event.xkey.state & ControlMask) name += "C-";
      if (event.xkey.state & Mod1Mask) name += "A-";
      if (event.xkey.state & ShiftMask) name += "S-";
      keys.push_back(name + XKeysymToString(sym));
    }
    return keys;
  }

  unsigned LockedModifiers() {
    XkbStateRec state{};
    XkbGetState(display_, XkbUseCoreKbd, &state);
    return state.locked_mods;
  }

  std::optional<tavel::Result<tavel::testing::PrivateXServer>> server_;
  Display* display_ = nullptr;
  Window window_ = 0;
};

TEST_F(PlaybackTest, KeysAndModifiersReachTheFocusedWindowAndTheCallerIsTold) {
  std::vector<uint64_t> commands;
  auto panel = WindowClass::Register("TTavelSetup", [&](uint32_t message, uint64_t w, int64_t) {
    if (message == kCommandMessage) commands.push_back(w);
    return int64_t{0};
  });
  ASSERT_TRUE(panel) << panel.error().message;

  // What "aB~^c+(x1){F1}%{TAB}{QueueSync}" becomes once parsed.
  const KeyEvent events[] = {
      KeyEvent::Character('a'), KeyEvent::Character('B'), KeyEvent::Key(0x0D),
      KeyEvent::Modifier(0x11), KeyEvent::Character('c'), KeyEvent::Modifier(0x11),
      KeyEvent::Modifier(0x10), KeyEvent::Character('x'), KeyEvent::Key(0x31),
      KeyEvent::Modifier(0x10), KeyEvent::Key(0x70),
      KeyEvent::Modifier(0x12), KeyEvent::Key(0x09), KeyEvent::Modifier(0x12),
      KeyEvent::QueueSync(),
  };
  ASSERT_TRUE(PlayKeyEvents(events, "TTavelSetup"));
  EXPECT_EQ(Received(), (std::vector<std::string>{"a", "S-B", "Return", "C-c", "S-X",
                                                  "S-exclam", "F1", "A-Tab"}));
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(commands, std::vector<uint64_t>{kPlaybackDoneCommand});
}

TEST_F(PlaybackTest, CapsLockIsOffWhilePlayingAndBackAfterwards) {
  XkbLockModifiers(display_, XkbUseCoreKbd, LockMask, LockMask);
  XSync(display_, False);
  const KeyEvent events[] = {KeyEvent::Character('q'), KeyEvent::Key(0x41)};
  ASSERT_TRUE(PlayKeyEvents(events, ""));
  EXPECT_EQ(Received(), (std::vector<std::string>{"q", "a"}));
  EXPECT_EQ(LockedModifiers() & LockMask, unsigned{LockMask});
}

TEST_F(PlaybackTest, AModifierLeftDownIsReleasedAtTheEnd) {
  const KeyEvent events[] = {KeyEvent::Modifier(0x11), KeyEvent::Character('v')};
  ASSERT_TRUE(PlayKeyEvents(events, ""));
  EXPECT_EQ(Received(), (std::vector<std::string>{"C-v"}));
  char keys[32];
  XQueryKeymap(display_, keys);
  const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
  EXPECT_EQ(keys[control / 8] & (1 << (control % 8)), 0);
}

TEST_F(PlaybackTest, NothingIsPlayedWhenAnEventCannotBe) {
  struct Case {
    std::vector<KeyEvent> events;
    const char* error;
  };
  const Case cases[] = {
      {{KeyEvent::Character('a'), KeyEvent::Character(U'\u0B95')}, "U+0B95"},
      {{KeyEvent::Character('a'), KeyEvent::Key(0xFF)}, "virtual key FF"},
      {{KeyEvent::Modifier(0x41)}, "Not a modifier key"},
      {std::vector<KeyEvent>(kMaxKeyEvents + 1, KeyEvent::Character('a')), "More than 1024"},
  };
  for (const Case& c : cases) {
    auto status = PlayKeyEvents(c.events, "");
    ASSERT_FALSE(status) << c.error;
    EXPECT_NE(status.error().message.find(c.error), std::string::npos) << status.error().message;
  }
  EXPECT_TRUE(Received().empty());
}

TEST(PlaybackWithoutDisplayTest, SaysThatThereIsNoDisplay) {
  unsetenv("DISPLAY");
  const KeyEvent events[] = {KeyEvent::Character('a')};
  auto status = PlayKeyEvents(events, "");
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message, "Keystrokes cannot be played: no X11 display (DISPLAY is not set)");
}

}  // namespace
