// The engine under a private ibus-daemon, driven by a libibus client the way a toolkit's
// input module drives it: focus, key events, and the commit, pre-edit, forwarded-key and
// delete-surrounding signals that come back.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <ibus.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#if defined(TAVEL_GTK_FIELD) || defined(TAVEL_QT_FIELD)
// Two Xlib calls, declared here: Xlib's header defines macros (Status, Bool ...) that
// clash with the suite's own names.
extern "C" {
struct _XDisplay;
_XDisplay* XOpenDisplay(const char* name);
int XCloseDisplay(_XDisplay* display);
}
#endif

#include "engine/tavrtl/shared_state.h"
#include "ime/common/tests/us_keys.h"
#include "platform/bus/bus.h"
#include "platform/testing/testing.h"
#include "tavel/utf.h"

namespace tavel {
namespace {

using Clock = std::chrono::steady_clock;

using ime::testing::KeyFor;
using ime::testing::UsKey;

std::u32string U32(std::string_view utf8) {
  std::u32string out;
  size_t pos = 0;
  while (pos < utf8.size()) {
    auto ch = DecodeUtf8(utf8, pos);
    if (!ch) break;
    out += *ch;
  }
  return out;
}

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (char32_t ch : text) AppendUtf8(out, ch);
  return out;
}

void Pump(int quietMs = 30) {
  auto quietSince = Clock::now();
  while (Clock::now() - quietSince < std::chrono::milliseconds(quietMs)) {
    if (g_main_context_iteration(nullptr, FALSE)) {
      quietSince = Clock::now();
    } else {
      g_usleep(1000);
    }
  }
}

template <typename Pred>
bool WaitFor(Pred done, int timeoutMs = 60000) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

// One text field of an application, as an input module sees it.
class Field {
 public:
  Field(IBusBus* bus, const char* client, guint caps) : bus_(bus) {
    ic_ = ibus_bus_create_input_context(bus, client);
    ibus_input_context_set_capabilities(ic_, caps);
    g_signal_connect(ic_, "commit-text", G_CALLBACK(OnCommit), this);
    g_signal_connect(ic_, "update-preedit-text", G_CALLBACK(OnPreedit), this);
    g_signal_connect(ic_, "hide-preedit-text", G_CALLBACK(OnHidePreedit), this);
    g_signal_connect(ic_, "forward-key-event", G_CALLBACK(OnForward), this);
    g_signal_connect(ic_, "delete-surrounding-text", G_CALLBACK(OnDelete), this);
    g_signal_connect(ic_, "register-properties", G_CALLBACK(OnProperties), this);
  }
  ~Field() {
    if (focused_ == this) Blur();
    ibus_proxy_destroy(IBUS_PROXY(ic_));
    g_object_unref(ic_);
  }

  // Focuses the field; the session's input method (Tavel) moves to it and shows its menu.
  bool Focus() {
    // As a desktop does: the field that had the focus loses it first.
    if (focused_ != nullptr && focused_ != this) focused_->Blur();
    focused_ = this;
    propertiesSeen_ = false;
    ibus_input_context_focus_in(ic_);
    // Once IBus has moved the focus, every later key reaches the engine after its focus-in.
    return WaitFor([this] { return HasFocus(); }) && WaitFor([this] { return propertiesSeen_; });
  }
  void Blur() {
    ibus_input_context_focus_out(ic_);
    if (focused_ == this) focused_ = nullptr;
    WaitFor([this] { return !HasFocus(); });
    Pump();
  }
  bool HasFocus() const {
    gchar* current = ibus_bus_current_input_context(bus_);
    const bool mine =
        current != nullptr && std::string_view(current) == g_dbus_proxy_get_object_path(G_DBUS_PROXY(ic_));
    g_free(current);
    return mine;
  }
  void Reset() {
    ibus_input_context_reset(ic_);
    HasFocus();  // a round trip: IBus has handled the reset when this answers
    Pump();
  }

  // A key press and release; answers whether the engine took the press.
  bool Key(guint keyval, uint32_t keycode, guint state = 0) {
    const bool handled = ibus_input_context_process_key_event(ic_, keyval, keycode, state);
    ibus_input_context_process_key_event(ic_, keyval, keycode, state | IBUS_RELEASE_MASK);
    Pump();
    if (!handled) Receive(keyval, state);
    return handled;
  }

  // Types Latin text on a US keyboard, Shift pressed and released around capitals.
  void Type(std::string_view keys) {
    for (char c : keys) {
      const UsKey k = KeyFor(c);
      ASSERT_NE(k.keycode, 0u) << c;
      if (k.shift) ibus_input_context_process_key_event(ic_, IBUS_KEY_Shift_L, 42, 0);
      Key(static_cast<guint>(c), k.keycode, k.shift ? IBUS_SHIFT_MASK : 0);
      if (k.shift) {
        ibus_input_context_process_key_event(ic_, IBUS_KEY_Shift_L, 42,
                                             IBUS_SHIFT_MASK | IBUS_RELEASE_MASK);
      }
    }
    Pump();
  }

  void SetPassword() {
    ibus_input_context_set_content_type(ic_, IBUS_INPUT_PURPOSE_PASSWORD, 0);
    Pump();
  }
  void Activate(const char* property) {
    ibus_input_context_property_activate(ic_, property, PROP_STATE_CHECKED);
    Pump();
  }

  std::string Shown() const { return Utf8(committed_ + preedit_); }
  std::string Committed() const { return Utf8(committed_); }
  std::string Preedit() const { return Utf8(preedit_); }
  int forwardedBackspaces = 0;
  std::vector<guint> forwarded;  // key presses the engine sent after its text
  int deletedSurrounding = 0;
  std::string modeSymbol;

 private:
  static void OnCommit(IBusInputContext*, IBusText* text, Field* f) {
    f->committed_ += U32(ibus_text_get_text(text));
  }
  static void OnPreedit(IBusInputContext*, IBusText* text, guint, gboolean visible, Field* f) {
    f->preedit_ = visible ? U32(ibus_text_get_text(text)) : U"";
  }
  static void OnHidePreedit(IBusInputContext*, Field* f) { f->preedit_.clear(); }
  // What the application does with a key it receives: passed on or forwarded.
  void Receive(guint keyval, guint state) {
    if ((state & (IBUS_RELEASE_MASK | IBUS_CONTROL_MASK | IBUS_MOD1_MASK)) != 0) return;
    if (keyval == IBUS_KEY_BackSpace) {
      if (!committed_.empty()) committed_.pop_back();
    } else if (keyval == IBUS_KEY_Return) {
      committed_ += U'\n';
    } else if (keyval >= 0x20 && keyval < 0x7F) {
      committed_ += static_cast<char32_t>(keyval);
    }
  }
  static void OnForward(IBusInputContext*, guint keyval, guint, guint state, Field* f) {
    if ((state & IBUS_RELEASE_MASK) == 0) {
      if (keyval == IBUS_KEY_BackSpace) ++f->forwardedBackspaces;
      f->forwarded.push_back(keyval);
    }
    f->Receive(keyval, state);
  }
  static void OnDelete(IBusInputContext*, gint offset, guint n, Field* f) {
    f->deletedSurrounding += static_cast<int>(n);
    if (offset < 0 && static_cast<size_t>(-offset) <= f->committed_.size()) {
      f->committed_.erase(f->committed_.size() - static_cast<size_t>(-offset), n);
    }
  }
  // Only the engine's own menu counts: IBus clears the properties of a field that loses
  // the focus, and that may arrive late.
  static void OnProperties(IBusInputContext*, IBusPropList* list, Field* f) {
    for (guint i = 0; IBusProperty* p = ibus_prop_list_get(list, i); ++i) {
      if (std::string_view(ibus_property_get_key(p)) == "mode") {
        f->modeSymbol = ibus_text_get_text(ibus_property_get_symbol(p));
        f->propertiesSeen_ = true;
      }
    }
  }

  static inline Field* focused_ = nullptr;
  IBusBus* bus_ = nullptr;
  IBusInputContext* ic_ = nullptr;
  std::u32string committed_;
  std::u32string preedit_;
  bool propertiesSeen_ = false;
};

constexpr guint kCaps = IBUS_CAP_FOCUS | IBUS_CAP_PREEDIT_TEXT | IBUS_CAP_PROPERTY;

class IBusEngineTest : public ::testing::Test {
 protected:
  // One session bus, ibus-daemon and engine for the whole program (libraries keep their
  // first session bus connection for the life of the process); gone at the very end.
  static void SetUpTestSuite() {
    if (env_ != nullptr) return;
    env_ = new Env();
    env_->Start();
    struct Teardown : ::testing::Environment {
      void TearDown() override {
        delete env_;
        env_ = nullptr;
      }
    };
    ::testing::AddGlobalTestEnvironment(new Teardown);
  }

  void SetUp() override {
    ASSERT_TRUE(env_->error.empty()) << env_->error;
    shared().SetLayout(0);
    shared().SetEncoding(6);
  }

  static rtl::SharedState& shared() { return *env_->shared; }
  static IBusBus* bus() { return env_->bus; }

  // A focused field of a fresh application with Tamil mode switched on by F12.
  std::unique_ptr<Field> TamilField(guint caps = kCaps) {
    auto field = std::make_unique<Field>(bus(), NextClient().c_str(), caps);
    EXPECT_TRUE(field->Focus()) << "the engine did not come up";
    EXPECT_TRUE(field->Key(IBUS_KEY_F12, 88));
    return field;
  }
  static std::string NextClient() {
    static int n = 0;
    return "test-app-" + std::to_string(++n);
  }

  struct Env {
    void Start() {
#if defined(TAVEL_GTK_FIELD) || defined(TAVEL_QT_FIELD)
      // Started first: it sets DISPLAY, and nothing may change the environment once
      // libraries have started threads.
      auto xServer = testing::PrivateXServer::Start();
      if (!xServer) {
        error = xServer.error().message;
        return;
      }
      x.emplace(std::move(xServer.value()));
      // An X server resets when its last client leaves, refusing connections meanwhile;
      // one client of our own stays for the life of the environment, so that the next
      // application or xdotool always finds it up.
      display = XOpenDisplay(nullptr);
      if (display == nullptr) {
        error = "Xvfb did not accept a connection";
        return;
      }
#endif
      auto sessionBus = testing::PrivateSessionBus::Start();
      if (!sessionBus) {
        error = sessionBus.error().message;
        return;
      }
      session.emplace(std::move(sessionBus.value()));
      const auto& t = dir.path();
      const std::string socket = (t / "ibus.sock").string();
      setenv("HOME", t.c_str(), 1);
      setenv("XDG_CONFIG_HOME", (t / "config").c_str(), 1);
      setenv("XDG_CACHE_HOME", (t / "cache").c_str(), 1);
      setenv("TAVEL_REGISTRY_DIR", t.c_str(), 1);
      setenv("TAVEL_SHARED_BLOCK", ("tavel-ibus-e2e-" + std::to_string(getpid())).c_str(), 1);
      setenv("IBUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
      setenv("IBUS_ADDRESS_FILE", (t / "ibus-address").c_str(), 1);
      setenv("IBUS_COMPONENT_PATH", TAVEL_IBUS_COMPONENT_DIR, 1);
      setenv("IBUS_TIMEOUT", "60000", 1);
      auto d = testing::ChildProcess::Start({"ibus-daemon", "--single", "--cache=none",
                                             "--panel=disable", "--timeout=60000",
                                             "--address=unix:path=" + socket});
      if (!d) {
        error = d.error().message;
        return;
      }
      daemon.emplace(std::move(d.value()));
      const auto deadline = Clock::now() + std::chrono::seconds(60);
      while (!std::filesystem::exists(socket) && Clock::now() < deadline) g_usleep(10000);
      ibus_init();
      bus = ibus_bus_new();
      if (!WaitFor([this] { return ibus_bus_is_connected(bus); })) {
        error = "ibus-daemon did not come up";
        return;
      }
      // As on a desktop: Tavel is the session's input method before applications focus.
      if (!ibus_bus_set_global_engine(bus, "tavel")) {
        error = "IBus could not start the Tavel engine from its component file";
        return;
      }
      // The engine's first focus comes before IBus knows it wants client names; let a
      // throwaway field take it, as the desktop's first window does.
      {
        Field warmUp(bus, "warm-up", kCaps);
        if (!warmUp.Focus()) {
          error = "the engine did not come up";
          return;
        }
      }
      auto s = rtl::SharedState::Open([](int) {});
      if (!s) {
        error = s.error().message;
        return;
      }
      shared.emplace(std::move(s.value()));
    }
    ~Env() {
      if (bus != nullptr) g_object_unref(bus);
#if defined(TAVEL_GTK_FIELD) || defined(TAVEL_QT_FIELD)
      if (display != nullptr) XCloseDisplay(display);
#endif
      platform::SharedBlock::Remove(std::getenv("TAVEL_SHARED_BLOCK"));
    }
    testing::TempDir dir;
    std::optional<testing::PrivateXServer> x;
#if defined(TAVEL_GTK_FIELD) || defined(TAVEL_QT_FIELD)
    _XDisplay* display = nullptr;
#endif
    std::optional<testing::PrivateSessionBus> session;
    std::optional<testing::ChildProcess> daemon;
    IBusBus* bus = nullptr;
    std::optional<rtl::SharedState> shared;
    std::string error;
  };
  static inline Env* env_ = nullptr;
};

TEST_F(IBusEngineTest, TypesTamilWordsInEachLayoutAndEncoding) {
  struct Case {
    int layout;
    int encoding;
    const char* keys;
    const char* shown;
  };
  const Case cases[] = {
      {0, 6, "vaNakkam", "வணக்கம்"},
      {0, 6, "thamiz", "தமிழ்"},
      {1, 6, "hhq", "க்கா"},
      // TSCII bytes B8 A1 (கா) arrive as their Windows-1252 characters.
      {0, 2, "kaa", "\u00B8\u00A1"},
  };
  for (const Case& c : cases) {
    shared().SetLayout(c.layout);
    shared().SetEncoding(c.encoding);
    auto field = TamilField();
    field->Type(c.keys);
    EXPECT_EQ(field->Shown(), c.shown) << c.keys;
    // The space ends the word and is committed with it; nothing stays in the pre-edit.
    EXPECT_TRUE(field->Key(' ', 57));
    EXPECT_EQ(field->Committed(), std::string(c.shown) + " ") << c.keys;
    EXPECT_EQ(field->Preedit(), "");
  }
}

TEST_F(IBusEngineTest, SyllableIsRewrittenInThePreeditNotInCommittedText) {
  auto field = TamilField();
  field->Type("k");
  EXPECT_EQ(field->Preedit(), "க்");
  field->Type("a");
  EXPECT_EQ(field->Preedit(), "க");
  field->Type("am");
  EXPECT_EQ(field->Committed(), "கா");
  EXPECT_EQ(field->Preedit(), "ம்");
  EXPECT_EQ(field->forwardedBackspaces + field->deletedSurrounding, 0);
  field->Blur();  // focus loss commits the syllable
  EXPECT_EQ(field->Committed(), "காம்");
  EXPECT_EQ(field->Preedit(), "");

  ASSERT_TRUE(field->Focus());
  field->Type("ka");
  field->Reset();  // so does a reset (the application moved the cursor)
  EXPECT_EQ(field->Committed(), "காம்க");
  EXPECT_EQ(field->Preedit(), "");
}

TEST_F(IBusEngineTest, ErasingCommittedTextUsesSurroundingTextOrBackspace) {
  for (guint caps : {kCaps | IBUS_CAP_SURROUNDING_TEXT, kCaps}) {
    auto field = TamilField(caps);
    field->Type("k");
    // A Ctrl chord passes on without ending the syllable, so க் is committed first and
    // the chord follows it ...
    EXPECT_TRUE(field->Key('b', 48, IBUS_CONTROL_MASK));
    EXPECT_EQ(field->forwarded, std::vector<guint>{'b'});
    EXPECT_EQ(field->Committed(), "க்");
    // ... and the vowel must erase committed text.
    field->Type("a");
    EXPECT_EQ(field->Shown(), "க");
    if (caps & IBUS_CAP_SURROUNDING_TEXT) {
      EXPECT_EQ(field->deletedSurrounding, 2);
      EXPECT_EQ(field->forwardedBackspaces, 0);
    } else {
      EXPECT_EQ(field->forwardedBackspaces, 2);
      EXPECT_EQ(field->deletedSurrounding, 0);
    }
  }
}

TEST_F(IBusEngineTest, F12SwitchesOnlyTheFocusedApplication) {
  auto tamil = TamilField();
  EXPECT_EQ(tamil->modeSymbol, "த");
  Field latin(bus(), NextClient().c_str(), kCaps);
  ASSERT_TRUE(latin.Focus());
  EXPECT_EQ(latin.modeSymbol, "A");
  latin.Type("ka");
  EXPECT_EQ(latin.Committed(), "ka");

  ASSERT_TRUE(tamil->Focus());
  tamil->Type("ka");
  EXPECT_EQ(tamil->Shown(), "க");
  EXPECT_TRUE(tamil->Key(IBUS_KEY_F12, 88));  // off again: Latin from here on
  tamil->Type("x");
  EXPECT_EQ(tamil->Shown(), "கx");
}

TEST_F(IBusEngineTest, EscapeAltAndFunctionKeysReachTheApplication) {
  auto field = TamilField();
  EXPECT_FALSE(field->Key(IBUS_KEY_Escape, 1));
  field->Type("k");
  EXPECT_EQ(field->Shown(), "k");
  field->Type("k");  // composing again afterwards
  EXPECT_EQ(field->Shown(), "kக்");

  // Passed on, or forwarded behind the syllable they follow: either way they arrive.
  auto reaches = [&](guint keyval, uint32_t keycode, guint state = 0) {
    return !field->Key(keyval, keycode, state) ||
           (!field->forwarded.empty() && field->forwarded.back() == keyval);
  };
  EXPECT_TRUE(reaches('k', 37, IBUS_MOD1_MASK));
  EXPECT_EQ(field->Committed(), "kக்");
  EXPECT_TRUE(reaches('k', 37, IBUS_CONTROL_MASK));
  for (uint32_t f = 0; f < 10; ++f) EXPECT_TRUE(reaches(IBUS_KEY_F1 + f, 59 + f)) << f;
  field->Type("a");
  EXPECT_EQ(field->Shown(), "kக");  // still in Tamil mode, same syllable
}

TEST_F(IBusEngineTest, LayoutChangedByAnotherProcessAppliesToTheNextKey) {
  auto field = TamilField();
  field->Type("h");
  EXPECT_EQ(field->Shown(), "ஹ்");
  shared().SetLayout(1);
  field->Type(" hq");
  EXPECT_EQ(field->Shown(), "ஹ் கா");
}

TEST_F(IBusEngineTest, PasswordFieldsAreNeverComposed) {
  auto field = TamilField();
  field->SetPassword();
  field->Type("ka");
  EXPECT_EQ(field->Shown(), "ka");
}

TEST_F(IBusEngineTest, MenuSetsEncodingAndLayoutAndTogglesTamilMode) {
  // Commands for the control panel reach its window on the bus.
  std::vector<uint64_t> panelCommands;
  auto panel = platform::WindowClass::Register(
      "TTavelSetup", [&](uint32_t message, uint64_t w, int64_t) -> int64_t {
        if (message == platform::kCommandMessage) panelCommands.push_back(w);
        return 0;
      });
  ASSERT_TRUE(panel) << panel.error().message;
  auto field = TamilField();
  field->Activate("49002");
  field->Activate("49500");
  EXPECT_TRUE(WaitFor([&] { return panelCommands.size() == 2; }));
  EXPECT_EQ(panelCommands, (std::vector<uint64_t>{49002, 49500}));

  // Menu clicks travel without an answer: wait for their effect.
  field->Activate("49209");
  EXPECT_TRUE(WaitFor([] { return shared().Encoding() == 9; }));
  field->Activate("49101");
  EXPECT_TRUE(WaitFor([] { return shared().Layout() == 1; }));
  field->Activate("49001");
  EXPECT_TRUE(WaitFor([&] { return field->modeSymbol == "A"; }));
  field->Type("h");
  EXPECT_EQ(field->Shown(), "h");
}

TEST_F(IBusEngineTest, LibraryAsksTheEngineForTheFocusedApplicationsTamilMode) {
  void* lib = dlopen(TAVRTL_LIBRARY, RTLD_NOW);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto isTamilMode = reinterpret_cast<uint8_t (*)()>(dlsym(lib, "isTamilMode"));
  auto toggleKB = reinterpret_cast<uint8_t (*)()>(dlsym(lib, "toggleKB"));
  auto start = reinterpret_cast<uint8_t (*)(uint32_t, const char*)>(dlsym(lib, "Kokkipporuththu"));
  auto stop = reinterpret_cast<uint8_t (*)()>(dlsym(lib, "Kokkikkazattu"));
  auto disableTaskKeys = reinterpret_cast<uint8_t (*)(uint8_t)>(dlsym(lib, "DisableTaskKeys"));
  auto taskKeysDisabled = reinterpret_cast<uint8_t (*)()>(dlsym(lib, "AreTaskKeysDisabled"));
  ASSERT_TRUE(isTamilMode && toggleKB && start && stop && disableTaskKeys && taskKeysDisabled);

  Field field(bus(), NextClient().c_str(), kCaps);
  ASSERT_TRUE(field.Focus());
  EXPECT_EQ(isTamilMode(), 0);
  EXPECT_EQ(toggleKB(), 1);
  Pump();
  EXPECT_EQ(isTamilMode(), 1);
  field.Type("ka");
  EXPECT_EQ(field.Shown(), "க");

  // Starting makes Tavel the session's input method; stopping gives the previous back.
  EXPECT_EQ(start(12, "Xovrelkint"), 1);
  IBusEngineDesc* global = ibus_bus_get_global_engine(bus());
  ASSERT_NE(global, nullptr);
  EXPECT_STREQ(ibus_engine_desc_get_name(global), "tavel");
  g_object_unref(global);
  EXPECT_EQ(stop(), 1);

  // Kiosk use: function keys, Super and Ctrl+Escape stop reaching applications.
  EXPECT_EQ(disableTaskKeys(1), 1);
  EXPECT_EQ(taskKeysDisabled(), 1);
  EXPECT_TRUE(field.Key(IBUS_KEY_F5, 63));
  EXPECT_TRUE(field.Key(IBUS_KEY_Super_L, 125));
  EXPECT_TRUE(field.Key(IBUS_KEY_Escape, 1, IBUS_CONTROL_MASK));
  EXPECT_EQ(disableTaskKeys(0), 0);
  // F5 reaches the application again, behind the pending syllable.
  EXPECT_TRUE(field.Key(IBUS_KEY_F5, 63));
  EXPECT_EQ(field.forwarded, std::vector<guint>{IBUS_KEY_F5});
  EXPECT_EQ(field.Committed(), "க");
}

#if defined(TAVEL_GTK_FIELD) || defined(TAVEL_QT_FIELD)
// A text field of a real application on a private X server: keys typed with XTest reach
// the engine through the toolkit's own IBus support.
class AppField {
 public:
  // Starts the program; false (with the reason in `error`) when it never got the focus.
  bool Open(IBusBus* bus, const char* program, bool multi, const char* syncMode) {
    static int serial = 0;
    const std::string title = "TavelField" + std::to_string(++serial);
    const std::string before = CurrentContext(bus);
    // The toolkits' IBus support, told through the program's environment alone: this
    // process has threads, so it leaves its own environment be.
    auto started = testing::ChildProcess::Start(
        {"env", "GTK_IM_MODULE=ibus", "GDK_BACKEND=x11", "QT_IM_MODULE=ibus", "QT_QPA_PLATFORM=xcb",
         "NO_AT_BRIDGE=1", std::string("IBUS_ENABLE_SYNC_MODE=") + syncMode, program, title,
         multi ? "multi" : "line"});
    if (!started) return Fail(started.error().message);
    app_.emplace(std::move(started.value()));
    if (!Xdotool({"search", "--sync", "--name", "^" + title + "$", "windowfocus", "--sync"})) {
      return Fail("the window did not come up");
    }
    if (!ReadUntil([this] { return ready_; })) return Fail("the field never had the focus");
    // Keys reach the engine once IBus has moved the focus to the field's input context.
    if (!WaitFor([&] {
          const std::string now = CurrentContext(bus);
          return !now.empty() && now != before;
        }, kDeadlineMs)) {
      return Fail("the field's input context never had the focus");
    }
    return true;
  }

  // Types `text` with `delayMs` between keys; \n is Enter.
  bool Type(std::string_view text, int delayMs) {
    std::vector<std::string> args = {"key", "--delay", std::to_string(delayMs)};
    for (char c : text) args.push_back(KeyName(c));
    return Xdotool(args);
  }
  bool Keys(std::vector<std::string> names) {
    names.insert(names.begin(), {"key", "--delay", "40"});
    return Xdotool(names);
  }

  // Reads the field's reports until its text (and pre-edit) are as expected.
  bool WaitForText(const std::string& expected, const std::string& expectedPreedit = "") {
    return ReadUntil([&] { return Text() == expected && preedit_ == expectedPreedit; });
  }
  std::string Text() const { return texts.empty() ? "" : texts.back(); }
  bool WaitForActivations(size_t count) {
    return ReadUntil([&] { return activations.size() >= count; });
  }

  // Whether the field's text ever lost characters it had shown, from report `from` on.
  bool TextEverShrank(size_t from = 0) const {
    for (size_t i = from + 1; i < texts.size(); ++i) {
      if (!texts[i].starts_with(texts[i - 1])) return true;
    }
    return false;
  }

  std::vector<std::string> texts;        // every text it showed
  std::vector<std::string> preedits;     // every non-empty pre-edit
  std::vector<std::string> activations;  // its text each time Enter activated it
  std::string error;

 private:
  static constexpr int kDeadlineMs = 60000;

  static std::string CurrentContext(IBusBus* bus) {
    gchar* current = ibus_bus_current_input_context(bus);
    std::string path = current != nullptr ? current : "";
    g_free(current);
    return path;
  }
  static bool Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    auto run = testing::ChildProcess::Start(args);
    return run && run->Wait() == 0;
  }
  static std::string KeyName(char c) {
    switch (c) {
      case ' ': return "space";
      case '\n': return "Return";
      case ',': return "comma";
      case '.': return "period";
      case ';': return "semicolon";
      case '?': return "shift+slash";
      case '!': return "shift+1";
      default: break;
    }
    if (c >= 'A' && c <= 'Z') return std::string("shift+") + static_cast<char>(c - 'A' + 'a');
    return std::string(1, c);
  }
  static std::string Unescape(std::string_view line) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        ++i;
        out += line[i] == 'n' ? '\n' : line[i];
      } else {
        out += line[i];
      }
    }
    return out;
  }
  bool Fail(std::string why) {
    error = std::move(why);
    return false;
  }

  template <typename Pred>
  bool ReadUntil(Pred done) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kDeadlineMs);
    while (!done()) {
      if (Clock::now() > deadline) return false;
      const std::string line = app_->ReadLine(100);
      const size_t space = line.find(' ');
      if (space == std::string::npos) continue;
      const std::string_view what = std::string_view(line).substr(0, space);
      const std::string text = Unescape(std::string_view(line).substr(space + 1));
      if (what == "ready") ready_ = true;
      if (what == "text") texts.push_back(text);
      if (what == "activate") activations.push_back(text);
      if (what == "preedit") {
        preedit_ = text;
        if (!text.empty()) preedits.push_back(text);
      }
    }
    return true;
  }

  std::optional<testing::ChildProcess> app_;
  bool ready_ = false;
  std::string preedit_;
};

// Applications on the environment's X server; the engine library asks the engine for the
// focused application's Tamil mode.
class AppTest : public IBusEngineTest {
 protected:
  static void SetUpTestSuite() {
    IBusEngineTest::SetUpTestSuite();
    if (!env_->error.empty() || isTamilMode_ != nullptr) return;
    void* lib = dlopen(TAVRTL_LIBRARY, RTLD_NOW);
    isTamilMode_ = lib != nullptr ? reinterpret_cast<uint8_t (*)()>(dlsym(lib, "isTamilMode")) : nullptr;
    if (isTamilMode_ == nullptr) env_->error = "the engine library did not load";
  }

  // Opens a field and switches its application to Tamil. The engine keeps the mode per
  // program, so only a program's first run presses F12; the engine is asked until it
  // answers that the mode is on (an answer can time out on a loaded machine).
  bool OpenTamil(AppField& field, const char* program, bool multi, const char* syncMode = "0") {
    if (!field.Open(bus(), program, multi, syncMode)) return false;
    if (tamilPrograms_.insert(program).second) field.Keys({"F12"});
    if (WaitFor([] { return isTamilMode_() != 0; }, 60000)) return true;
    field.error = "Tamil mode never came on";
    return false;
  }

  static inline std::set<std::string> tamilPrograms_;
  static inline uint8_t (*isTamilMode_)() = nullptr;
};
#endif

#ifdef TAVEL_GTK_FIELD
using GtkFieldTest = AppTest;

TEST_F(GtkFieldTest, BuildsSyllablesInThePreeditAndErasesCommittedText) {
  AppField field;
  ASSERT_TRUE(OpenTamil(field, TAVEL_GTK_FIELD, false)) << field.error;

  // The word is built in the pre-edit and committed with the space that ends it.
  ASSERT_TRUE(field.Type("vaNakkam ", 40));
  EXPECT_TRUE(field.WaitForText("வணக்கம் ")) << field.Text();
  EXPECT_FALSE(field.preedits.empty());
  EXPECT_FALSE(field.TextEverShrank());

  // Erasing committed text: F2 passes on (committing க்) without ending the syllable, so
  // the vowel must take committed text back: GTK supports deleting surrounding text.
  const size_t mark = field.texts.size();
  ASSERT_TRUE(field.Keys({"k", "F2", "a"}));
  EXPECT_TRUE(field.WaitForText("வணக்கம் ", "க")) << ::testing::PrintToString(field.texts);
  EXPECT_TRUE(field.TextEverShrank(mark - 1)) << ::testing::PrintToString(field.texts);

  // Keys passed on: Escape lets the next key through as Latin.
  ASSERT_TRUE(field.Keys({"Escape", "k"}));
  EXPECT_TRUE(field.WaitForText("வணக்கம் கk")) << field.Text();
}
#endif

#if defined(TAVEL_GTK_FIELD) || defined(TAVEL_QT_FIELD)
// Every toolkit in every key-processing mode of its IBus support, at a typist's pace and
// at 2 ms between keys: no syllable may land after the key that ended it.
struct Client {
  const char* toolkit;
  const char* program;
  const char* syncMode;  // IBUS_ENABLE_SYNC_MODE
};

void PrintTo(const Client& client, std::ostream* out) {
  *out << client.toolkit << " with IBUS_ENABLE_SYNC_MODE=" << client.syncMode;
}

class ApplicationTest : public AppTest, public ::testing::WithParamInterface<Client> {};

// Real words, ended by spaces, punctuation and digits, and Enter (\n) after the last.
// Enter stays last: a Qt line edit commits its pre-edit and resets the input context when
// Enter reaches it, which in asynchronous mode lands amid the keys typed after Enter.
struct Piece {
  const char* keys;
  const char* shown;
};
constexpr Piece kWords[] = {
    {"vaNakkam ", "வணக்கம் "}, {"thamiz, ", "தமிழ், "},  {"wanRi.", "நன்றி."},
    {"ammaa ", "அம்மா "},       {"appaa? ", "அப்பா? "},   {"paal! ", "பால்! "},
    {"vIdu;", "வீடு;"},         {"maram 2026 ", "மரம் 2026 "}, {"kadal ", "கடல் "},
    {"puththakam ", "புத்தகம் "}, {"wilaa.", "நிலா."},    {"ulakam\n", "உலகம்"},
};

TEST_P(ApplicationTest, WordsArriveWholeAndInOrder) {
  AppField field;
  ASSERT_TRUE(OpenTamil(field, GetParam().program, false, GetParam().syncMode)) << field.error;
  std::string expected;
  std::vector<std::string> activations;
  for (int delayMs : {40, 2}) {
    SCOPED_TRACE(std::to_string(delayMs) + " ms between keys");
    std::string keys;
    for (const Piece& p : kWords) {
      keys += p.keys;
      expected += p.shown;
      // A one-line field is activated by Enter, which must find the word already in it.
      if (std::string_view(p.keys).ends_with('\n')) activations.push_back(expected);
    }
    ASSERT_TRUE(field.Type(keys, delayMs));
    EXPECT_TRUE(field.WaitForText(expected)) << field.Text();
    EXPECT_TRUE(field.WaitForActivations(activations.size()));
    EXPECT_EQ(field.activations, activations);
  }
}

TEST_P(ApplicationTest, EnterInAMultiLineFieldFollowsThePendingSyllable) {
  AppField field;
  ASSERT_TRUE(OpenTamil(field, GetParam().program, true, GetParam().syncMode)) << field.error;
  // At a typist's pace: GTK queues a forwarded key behind its pending events while commits
  // apply at once, so text typed while the application lags several keys behind could
  // still overtake the Enter before it.
  ASSERT_TRUE(field.Type("vaNakkam\nthamiz,\n\nwanRi ammaa\nka\n", 100));
  EXPECT_TRUE(field.WaitForText("வணக்கம்\nதமிழ்,\n\nநன்றி அம்மா\nக\n"))
      << ::testing::PrintToString(field.Text());
}

// IBus 1.5.27 reads any value but 0 as synchronous; later releases add 2, a hybrid.
constexpr const char* kSyncModes[] = {"0", "1",
#if IBUS_CHECK_VERSION(1, 5, 28)
                                      "2",
#endif
};

std::vector<Client> Clients() {
  std::vector<std::pair<const char*, const char*>> programs;
#ifdef TAVEL_GTK_FIELD
  programs.emplace_back("Gtk", TAVEL_GTK_FIELD);
#endif
#ifdef TAVEL_QT_FIELD
  programs.emplace_back("Qt", TAVEL_QT_FIELD);
#endif
  std::vector<Client> clients;
  for (auto [toolkit, program] : programs) {
    for (const char* mode : kSyncModes) clients.push_back({toolkit, program, mode});
  }
  return clients;
}

INSTANTIATE_TEST_SUITE_P(EveryMode, ApplicationTest, ::testing::ValuesIn(Clients()),
                         [](const ::testing::TestParamInfo<Client>& client) {
                           return std::string(client.param.toolkit) + "SyncMode" + client.param.syncMode;
                         });
#endif

TEST(IBusComponentTest, ComponentFileDescribesATamilEngineOnTheUsLayout) {
  IBusComponent* component = ibus_component_new_from_file(TAVEL_IBUS_COMPONENT_DIR "/tavel.xml");
  ASSERT_NE(component, nullptr);
  GList* engines = ibus_component_get_engines(component);
  ASSERT_EQ(g_list_length(engines), 1u);
  IBusEngineDesc* desc = IBUS_ENGINE_DESC(engines->data);
  EXPECT_STREQ(ibus_engine_desc_get_name(desc), "tavel");
  EXPECT_STREQ(ibus_engine_desc_get_language(desc), "ta");
  EXPECT_STREQ(ibus_engine_desc_get_layout(desc), "us");
  EXPECT_STREQ(ibus_engine_desc_get_symbol(desc), "த");
  const std::string exec = ibus_component_get_exec(component);
  EXPECT_EQ(exec, std::string(TAVEL_IBUS_ENGINE) + " --ibus");
  g_list_free(engines);
  g_object_unref(component);
}

}  // namespace
}  // namespace tavel
