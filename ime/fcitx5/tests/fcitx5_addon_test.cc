// The addon inside a Fcitx instance of the test's own, on a private session bus: text fields
// are input contexts of the test that behave like asynchronous applications (a key the
// input method does not take is applied at once, ahead of the commits and forwarded keys
// the input method sends while handling it), typed into key by key.
#include <fcitx-utils/eventdispatcher.h>
#include <fcitx-utils/key.h>
#include <fcitx/action.h>
#include <fcitx/addonmanager.h>
#include <fcitx/event.h>
#include <fcitx/inputcontext.h>
#include <fcitx/inputcontextmanager.h>
#include <fcitx/inputmethodgroup.h>
#include <fcitx/inputmethodmanager.h>
#include <fcitx/inputpanel.h>
#include <fcitx/instance.h>
#include <fcitx/menu.h>
#include <fcitx/statusarea.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/tavrtl/host_menu.h"
#include "engine/tavrtl/ime_link.h"
#include "engine/tavrtl/shared_state.h"
#include "platform/bus/bus.h"
#include "platform/registry/registry.h"
#include "platform/shared_block/shared_block.h"
#include "ime/common/tests/us_keys.h"
#include "platform/testing/testing.h"
#include "settings/names.h"
#include "tavel/utf.h"

namespace tavel {
namespace {

using Clock = std::chrono::steady_clock;

using ime::testing::KeyFor;
using ime::testing::UsKey;

// Fcitx key codes are X key codes: the kernel's plus 8.
fcitx::Key KeyOf(char c) {
  const UsKey us = KeyFor(c);
  const fcitx::KeySym sym = c == '\n' ? FcitxKey_Return : static_cast<fcitx::KeySym>(c);
  const fcitx::KeyStates states = us.shift ? fcitx::KeyStates(fcitx::KeyState::Shift) : fcitx::KeyStates();
  return fcitx::Key(sym, states, us.keycode + 8);
}

void PopUtf8(std::string& text) {
  while (!text.empty()) {
    const unsigned char last = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((last & 0xC0) != 0x80) break;
  }
}

// A text field of an asynchronous application.
class Field final : public fcitx::InputContext {
 public:
  Field(fcitx::InputContextManager& manager, const std::string& program, fcitx::CapabilityFlags caps)
      : InputContext(manager, program) {
    created();
    setCapabilityFlags(caps);
  }
  ~Field() override { destroy(); }
  const char* frontend() const override { return "tavel-test"; }

  // Presses and releases a key; answers whether the input method took the press.
  bool Press(const fcitx::Key& key) {
    const bool taken = Send(key, false);
    Send(key, true);
    return taken;
  }
  void Type(std::string_view keys) {
    for (char c : keys) Press(KeyOf(c));
  }

  std::string text;     // what the application holds
  std::string preedit;  // what it shows under the cursor, not yet its own
  std::string Shown() const { return text + preedit; }

 protected:
  void commitStringImpl(const std::string& commit) override {
    Later([this, commit] { text += commit; });
  }
  void deleteSurroundingTextImpl(int offset, unsigned int size) override {
    Later([this, offset, size] {
      if (offset + static_cast<int>(size) == 0) {
        for (unsigned int i = 0; i < size; ++i) PopUtf8(text);
      }
    });
  }
  void forwardKeyImpl(const fcitx::ForwardKeyEvent& key) override {
    if (key.isRelease()) return;
    const fcitx::Key k = key.rawKey();
    Later([this, k] { Apply(k); });
  }
  void updatePreeditImpl() override {
    const std::string shown = inputPanel().clientPreedit().toString();
    Later([this, shown] { preedit = shown; });
  }

 private:
  // What the input method sends reaches the application after the key being handled;
  // outside a key (menu clicks, resets, focus changes) at once.
  void Later(std::function<void()> op) {
    if (sending_) {
      inFlight_.push_back(std::move(op));
    } else {
      op();
    }
  }

  bool Send(const fcitx::Key& key, bool release) {
    inFlight_.clear();
    fcitx::KeyEvent event(this, key, release);
    sending_ = true;
    const bool taken = keyEvent(event);
    sending_ = false;
    // The application applies a key handed back at once; what the input method sent while
    // handling it arrives later.
    if (!taken && !release) Apply(key);
    for (auto& op : inFlight_) op();
    inFlight_.clear();
    return taken;
  }
  void Apply(const fcitx::Key& key) {
    if (key.states().testAny(fcitx::KeyStates{fcitx::KeyState::Ctrl, fcitx::KeyState::Alt,
                                              fcitx::KeyState::Super})) {
      return;  // a shortcut types nothing
    }
    if (key.sym() == FcitxKey_Return) {
      text += '\n';
    } else if (key.sym() == FcitxKey_BackSpace) {
      PopUtf8(text);
    } else if (const uint32_t ch = fcitx::Key::keySymToUnicode(key.sym()); ch >= 0x20) {
      AppendUtf8(text, static_cast<char32_t>(ch));
    }
  }

  std::vector<std::function<void()>> inFlight_;
  bool sending_ = false;
};

constexpr fcitx::CapabilityFlags kCaps{fcitx::CapabilityFlag::Preedit,
                                       fcitx::CapabilityFlag::FormattedPreedit};

// Fcitx with the addon, run by a thread of its own; tests hand it work and wait for it.
class FcitxEnv {
 public:
  void Start() {
    auto sessionBus = testing::PrivateSessionBus::Start();
    if (!sessionBus) {
      error = sessionBus.error().message;
      return;
    }
    session.emplace(std::move(sessionBus.value()));
    const auto& t = dir.path();
    setenv("HOME", t.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (t / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (t / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (t / "cache").c_str(), 1);
    setenv("TAVEL_REGISTRY_DIR", t.c_str(), 1);
    setenv("TAVEL_SHARED_BLOCK", ("tavel-fcitx5-e2e-" + std::to_string(getpid())).c_str(), 1);
    // Fcitx finds the addon in the build tree and its own modules where Debian puts them.
    setenv("SKIP_FCITX_PATH", "1", 1);
    setenv("FCITX_ADDON_DIRS", TAVEL_FCITX5_ADDON_DIR ":" FCITX5_SYSTEM_ADDON_DIR, 1);
    setenv("FCITX_DATA_DIRS", TAVEL_FCITX5_DATA_DIR ":" FCITX5_SYSTEM_DATA_DIR, 1);
    setenv("FCITX_CONFIG_HOME", (t / "fcitx5").c_str(), 1);
    auto s = rtl::SharedState::Open([](int) {});
    if (!s) {
      error = s.error().message;
      return;
    }
    shared.emplace(std::move(s.value()));

    std::promise<std::string> ready;
    auto started = ready.get_future();
    thread = std::thread([this, &ready] { RunFcitx(ready); });
    if (started.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      error = "Fcitx did not come up";
      return;
    }
    error = started.get();
  }

  ~FcitxEnv() {
    if (thread.joinable()) {
      Run([this] { instance->exit(); });
      thread.join();
    }
    platform::SharedBlock::Remove(std::getenv("TAVEL_SHARED_BLOCK"));
  }

  // Runs `fn` in Fcitx's thread and answers its result.
  template <typename Fn>
  auto Run(Fn fn) -> decltype(fn()) {
    std::packaged_task<decltype(fn())()> task(std::move(fn));
    auto result = task.get_future();
    dispatcher.schedule([&task] { task(); });
    return result.get();
  }

  testing::TempDir dir;
  std::optional<testing::PrivateSessionBus> session;
  std::optional<rtl::SharedState> shared;
  std::thread thread;
  fcitx::Instance* instance = nullptr;
  fcitx::EventDispatcher dispatcher;
  std::string error;

 private:
  void RunFcitx(std::promise<std::string>& ready) {
    char arg0[] = "fcitx5";
    char arg1[] = "--disable=all";
    char arg2[] = "--enable=tavel,dbus";
    char* argv[] = {arg0, arg1, arg2};
    fcitx::Instance fcitxInstance(3, argv);
    instance = &fcitxInstance;
    fcitxInstance.addonManager().registerDefaultLoader(nullptr);
    dispatcher.attach(&fcitxInstance.eventLoop());
    dispatcher.schedule([this, &ready] {
      // The session's one input method group holds the Tavel input method.
      auto& methods = instance->inputMethodManager();
      fcitx::InputMethodGroup group = methods.currentGroup();
      group.inputMethodList().clear();
      group.inputMethodList().emplace_back("tavel");
      group.setDefaultInputMethod("tavel");
      methods.setGroup(std::move(group));
      ready.set_value(methods.entry("tavel") != nullptr ? ""
                                                          : "Fcitx did not load the Tavel addon");
    });
    fcitxInstance.exec();
    dispatcher.detach();
    instance = nullptr;
  }
};

class Fcitx5AddonTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (env_ != nullptr) return;
    env_ = new FcitxEnv();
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
  void TearDown() override {
    if (field_ != nullptr) Run([this] { field_.reset(); });
  }

  static rtl::SharedState& shared() { return *env_->shared; }
  template <typename Fn>
  static auto Run(Fn fn) -> decltype(fn()) {
    return env_->Run(std::move(fn));
  }

  // A focused field of a fresh application; F12 switches Tamil mode on.
  Field& NewField(bool tamil = true, fcitx::CapabilityFlags caps = kCaps) {
    static int n = 0;
    Run([&] {
      field_ = std::make_unique<Field>(env_->instance->inputContextManager(),
                                       "test-app-" + std::to_string(++n), caps);
      field_->focusIn();
      if (tamil) field_->Press(fcitx::Key(FcitxKey_F12, fcitx::KeyStates(), 88 + 8));
    });
    return *field_;
  }
  std::string Type(std::string_view keys) {
    return Run([&] {
      field_->Type(keys);
      return field_->Shown();
    });
  }

  std::unique_ptr<Field> field_;
  static inline FcitxEnv* env_ = nullptr;
};

// Real words, each ended by a space, punctuation, a digit or Enter, typed as one run.
struct Piece {
  const char* keys;
  const char* shown;
};
constexpr Piece kPhonetic[] = {
    {"vaNakkam ", "வணக்கம் "}, {"thamiz, ", "தமிழ், "},  {"wanRi.", "நன்றி."},
    {"ammaa ", "அம்மா "},       {"appaa? ", "அப்பா? "},   {"paal! ", "பால்! "},
    {"vIdu ", "வீடு "},         {"maram 2026 ", "மரம் 2026 "}, {"kadal ", "கடல் "},
    {"puththakam ", "புத்தகம் "}, {"wilaa.", "நிலா."},    {"ulakam\n", "உலகம்\n"},
};
constexpr Piece kTamil99[] = {
    {"vphhkf ", "வணக்கம் "}, {"lks/f, ", "தமிழ், "}, {";ius.", "நன்றி."},
    {"akkq ", "அம்மா "},      {"ajjq ", "அப்பா "},    {"jqnf ", "பால் "},
    {"vwod ", "வீடு "},       {"kmkf 2026 ", "மரம் 2026 "}, {"honf ", "கடல் "},
    {"jdllhkf ", "புத்தகம் "}, {";snq.", "நிலா."},   {"dnhkf\n", "உலகம்\n"},
};

TEST_F(Fcitx5AddonTest, TypesRealWordsWholeAndInOrderInPhoneticAndTamil99) {
  struct Layout {
    int number;
    std::span<const Piece> pieces;
  };
  for (const Layout& layout : {Layout{0, kPhonetic}, Layout{1, kTamil99}}) {
    SCOPED_TRACE("layout " + std::to_string(layout.number));
    shared().SetLayout(layout.number);
    // Each word by itself: built in the pre-edit, committed whole with the key that ends it.
    for (const Piece& p : layout.pieces) {
      NewField();
      const std::string_view keys(p.keys);
      const std::string_view shown(p.shown);
      const size_t wordEnd = keys.find_first_of(" ,.?!\n");
      const std::string typed = Type(keys.substr(0, wordEnd));
      EXPECT_EQ(typed, shown.substr(0, shown.find_first_of(" ,.?!\n"))) << p.keys;
      EXPECT_EQ(Type(keys.substr(wordEnd)), shown) << p.keys;
      EXPECT_EQ(field_->preedit, "") << p.keys;
    }
    // All of them in one run: nothing lands ahead of the syllable it follows.
    NewField();
    std::string keys;
    std::string expected;
    for (const Piece& p : layout.pieces) {
      keys += p.keys;
      expected += p.shown;
    }
    EXPECT_EQ(Type(keys), expected);
  }
}

TEST_F(Fcitx5AddonTest, SyllableIsRewrittenInThePreeditAndAResetCommitsIt) {
  NewField();
  // "k" shows க் and "a" rewrites it to க in the pre-edit; nothing is committed yet.
  EXPECT_EQ(Type("k"), "க்");
  EXPECT_EQ(Type("a"), "க");
  EXPECT_EQ(field_->text, "");
  // A commit forced by a reset leaves the syllable in the application.
  Run([this] { field_->reset(); });
  EXPECT_EQ(field_->text, "க");
  EXPECT_EQ(field_->preedit, "");
}

TEST_F(Fcitx5AddonTest, FocusLossKeepsThePendingSyllableOnce) {
  NewField();
  Type("thamiz");
  // The application drops its pre-edit display with the focus; the text must be its own.
  const std::string text = Run([this] {
    field_->focusOut();
    return field_->text;
  });
  EXPECT_EQ(text, "தமிழ்");
}

TEST_F(Fcitx5AddonTest, TamilModeBelongsToEachInputContext) {
  NewField();
  auto other = Run([] {
    auto f = std::make_unique<Field>(env_->instance->inputContextManager(), "other-app", kCaps);
    f->focusIn();
    f->Type("ka");
    return f;
  });
  EXPECT_EQ(other->Shown(), "ka");
  Run([&] {
    field_->focusIn();
    field_->Type("ka");
  });
  EXPECT_EQ(field_->Shown(), "க");
  Run([&] { other.reset(); });
}

TEST_F(Fcitx5AddonTest, PasswordFieldsAndShortcutsPassUntouched) {
  NewField(true, fcitx::CapabilityFlags{fcitx::CapabilityFlag::Preedit, fcitx::CapabilityFlag::Password});
  EXPECT_EQ(Type("kaa"), "kaa");
  NewField();
  Type("ka");
  // Ctrl+A is the application's; the syllable before it is committed first.
  const bool taken = Run([this] {
    return field_->Press(fcitx::Key(static_cast<fcitx::KeySym>('a'),
                                    fcitx::KeyStates(fcitx::KeyState::Ctrl), 30 + 8));
  });
  EXPECT_TRUE(taken);  // forwarded behind the commit
  EXPECT_EQ(field_->text, "க");
}

// The status-area action with this caption, anywhere in the Tavel menu.
fcitx::Action* FindAction(fcitx::InputContext* ic, fcitx::Action* action, std::string_view text) {
  if (action->shortText(ic) == text) return action;
  if (action->menu() == nullptr) return nullptr;
  for (fcitx::Action* child : action->menu()->actions()) {
    if (fcitx::Action* found = FindAction(ic, child, text)) return found;
  }
  return nullptr;
}

TEST_F(Fcitx5AddonTest, HostMenuCommandsReachTheControlPanelAndSetLayoutEncodingAndMode) {
  // A stand-in control panel on the bus, answering in this thread's main context.
  std::vector<uint64_t> panelCommands;
  auto panel = platform::WindowClass::Register(
      rtl::kHostClass, [&](uint32_t message, uint64_t w, int64_t) -> int64_t {
        if (message == platform::kCommandMessage) panelCommands.push_back(w);
        return 0;
      });
  ASSERT_TRUE(panel) << panel.error().message;
  // The user's insert-text menu file, read when a field gets the input method.
  env_->dir.Write("tavel_insert.mnu", "letter.txt Letter head\n");
  auto reg = registry::Registry::Open(registry::Root::CurrentUser);
  ASSERT_TRUE(reg.WriteString(kSettingsKey, setting::kUserHome, env_->dir.path().string()));
  NewField();
  Type("ka");
  // Clicks the item shown with this caption.
  auto click = [this](std::string_view caption) {
    const bool found = Run([&] {
      for (fcitx::Action* top : field_->statusArea().actions(fcitx::StatusGroup::InputMethod)) {
        if (fcitx::Action* action = FindAction(field_.get(), top, caption)) {
          action->activate(field_.get());
          return true;
        }
      }
      return false;
    });
    EXPECT_TRUE(found) << caption;
  };
  const auto text = [](int id) { return menu::FindItem(id)->text; };
  const auto modeText = [this] {
    return Run([this] {
      for (fcitx::Action* top : field_->statusArea().actions(fcitx::StatusGroup::InputMethod)) {
        if (top->menu() == nullptr) return top->shortText(field_.get());
      }
      return std::string();
    });
  };
  EXPECT_EQ(modeText(), "த");
  EXPECT_TRUE(Run([this] {
    for (fcitx::Action* top : field_->statusArea().actions(fcitx::StatusGroup::InputMethod)) {
      if (top->shortText(field_.get()) == menu::kMenuTitle) return true;
    }
    return false;
  }));

  click(text(49002));
  click(text(menu::kIdInsertEdit));
  click(" Letter head");
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (panelCommands.size() < 3 && Clock::now() < deadline) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  EXPECT_EQ(panelCommands, (std::vector<uint64_t>{49002, 49500, 49400}));
  // The command went out after the pending syllable was committed.
  EXPECT_EQ(field_->text, "க");

  click(text(49209));
  EXPECT_EQ(shared().Encoding(), 9);
  click(text(49101));
  EXPECT_EQ(shared().Layout(), 1);
  EXPECT_TRUE(Run([this] {
    fcitx::Action* tamil99 = nullptr;
    for (fcitx::Action* top : field_->statusArea().actions(fcitx::StatusGroup::InputMethod)) {
      if (!tamil99) tamil99 = FindAction(field_.get(), top, menu::FindItem(49101)->text);
    }
    return tamil99 != nullptr && tamil99->isCheckable() && tamil99->isChecked(field_.get());
  }));
  click(menu::TamilKeyboardCaption(true));
  EXPECT_EQ(modeText(), "A");
  EXPECT_EQ(Type("h"), "கh");
}

TEST_F(Fcitx5AddonTest, LibraryTogglesAndAsksTheFocusedContextsTamilMode) {
  NewField(false);
  const uint32_t toggle = platform::RegisterWindowMessage(rtl::kToggleMessage);
  const uint32_t query = platform::RegisterWindowMessage(rtl::kQueryMessage);
  // The addon answers on the bus once its thread has registered the class.
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (!platform::FindWindow(rtl::kImeClass) && Clock::now() < deadline) g_usleep(1000);
  // Asked from this thread while Fcitx's thread handles the input method.
  EXPECT_EQ(platform::SendMessage(rtl::kImeClass, query, 0, 0), 1);
  EXPECT_EQ(platform::SendMessage(rtl::kImeClass, toggle, 0, 0), 2);
  EXPECT_EQ(platform::SendMessage(rtl::kImeClass, query, 0, 0), 2);
  EXPECT_EQ(Type("ka"), "க");
}

}  // namespace
}  // namespace tavel
