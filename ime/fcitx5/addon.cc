/*
 * Hosts the shared typing in Fcitx5. A property factory gives each input context a FieldState
 * whose Typist is attached to that context's own TypingContext and process state; keyEvent turns
 * Fcitx key events into KeyInput, and ContextOutput carries the resulting commits, pre-edit,
 * erasures and menu redraws back to the context. The host menu becomes a tree of MenuAction
 * objects owned by actions_ and menus_, and every activation returns through Engine::Activate. An
 * addon thread runs a GLib main loop for the library's window-class messages and passes each query
 * to Fcitx's main thread through dispatcher_.
 */
#include "ime/fcitx5/addon.h"

#include <fcitx-utils/capabilityflags.h>
#include <fcitx-utils/key.h>
#include <fcitx/inputcontext.h>
#include <fcitx/inputcontextmanager.h>
#include <fcitx/inputpanel.h>
#include <fcitx/statusarea.h>
#include <fcitx/text.h>
#include <fcitx/userinterfacemanager.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <future>

#include "engine/tavrtl/settings.h"
#include "ime/common/suite.h"
#include "tavel/utf.h"

namespace tavel::ime::fcitx5 {
namespace {

// Fcitx key codes are X key codes: the kernel's plus 8.
constexpr int kXKeycodeOffset = 8;

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (char32_t ch : text) AppendUtf8(out, ch);
  return out;
}

// The input context as the shared typing sees it.
class ContextOutput final : public TypingOutput {
 public:
  ContextOutput(fcitx::InputContext& ic, fcitx::Action* menuAction)
      : ic_(ic), menuAction_(menuAction) {}

  void Commit(std::u32string_view text) override { ic_.commitString(Utf8(text)); }

  void ShowPreedit(std::u32string_view text) override {
    const std::string utf8 = Utf8(text);
    fcitx::Text preedit;
    // Empty text appends nothing, and the empty pre-edit then hides the old one.
    if (!utf8.empty()) preedit.append(utf8, fcitx::TextFormatFlag::Underline);
    // The cursor sits at the end, counted in UTF-8 bytes.
    preedit.setCursor(static_cast<int>(utf8.size()));
    // Clients that draw the pre-edit themselves get it inline; all others see it in Fcitx's input
    // panel.
    if (ic_.capabilityFlags().test(fcitx::CapabilityFlag::Preedit)) {
      ic_.inputPanel().setClientPreedit(preedit);
    } else {
      ic_.inputPanel().setPreedit(preedit);
    }
    ic_.updatePreedit();
    ic_.updateUserInterface(fcitx::UserInterfaceComponent::InputPanel);
  }

  void DeleteBefore(int count) override {
    // An offset of -count with a length of count removes the count characters just before the
    // cursor.
    ic_.deleteSurroundingText(-count, static_cast<unsigned int>(count));
  }

  void SendBackspace() override {
    // Kernel key code 14, Backspace, is raised to an X key code; a press and then a release are
    // forwarded.
    const fcitx::Key backspace(FcitxKey_BackSpace, fcitx::KeyStates(), 14 + kXKeycodeOffset);
    ic_.forwardKey(backspace, false);
    ic_.forwardKey(backspace, true);
  }

  bool SurroundingText() const override {
    return ic_.capabilityFlags().test(fcitx::CapabilityFlag::SurroundingText);
  }

  void MenuChanged() override {
    ic_.updateUserInterface(fcitx::UserInterfaceComponent::StatusArea);
    // The top menu action is updated as well, so its submenu's checks and captions follow the
    // change.
    if (menuAction_ != nullptr) menuAction_->update(&ic_);
  }

 private:
  fcitx::InputContext& ic_;
  fcitx::Action* menuAction_;
};

}  // namespace

std::string MenuAction::shortText(fcitx::InputContext* ic) const {
  // Labels are computed when drawn, from the mode of the context asked about; with no context the
  // mode counts as off.
  if (command_ == "mode") return engine_.TamilMode(ic) ? "த" : "A";
  if (command_ == std::to_string(menu::kIdTamilKeyboard)) {
    return std::string(menu::TamilKeyboardCaption(engine_.TamilMode(ic)));
  }
  return text_;
}

std::string MenuAction::longText(fcitx::InputContext* ic) const {
  if (command_ == "mode") return engine_.TamilMode(ic) ? "Tamil mode on" : "Tamil mode off";
  return {};
}

bool MenuAction::isChecked(fcitx::InputContext*) const {
  if (!radio_) return false;
  // Only command items can be radio items, so command_ here holds a decimal id.
  const menu::Command command = menu::ClassifyCommand(std::stoi(command_));
  return command.kind == menu::Command::Kind::kSetLayout ? command.value == engine_.Layout()
                                                         : command.value == engine_.Encoding();
}

void MenuAction::activate(fcitx::InputContext* ic) {
  // Separators, submenus and the top menu carry an empty command, so activating them does nothing.
  if (ic != nullptr && !command_.empty()) engine_.Activate(*ic, command_);
}

Engine::Engine(fcitx::Instance* instance, EngineServices services)
    : instance_(instance),
      services_(std::move(services)),
      factory_([this](fcitx::InputContext&) {
        // Each input context gets its own FieldState, whose Typist refers to the Engine's
        // services_ member.
        auto* state = new FieldState;
        state->app.kiosk = services_.kiosk;
        state->typist = std::make_unique<Typist>(services_);
        state->typist->Attach(state->context, state->app);
        return state;
      }) {
  instance_->inputContextManager().registerProperty("tavelField", &factory_);
  auto& ui = instance_->userInterfaceManager();
  // The mode action shows the Tamil mode label; the top action holds the host menu.
  auto mode = std::make_unique<MenuAction>(*this, "mode", "", false);
  mode->registerAction("tavel-mode", &ui);
  modeAction_ = mode.get();
  actions_.push_back(std::move(mode));
  auto top = std::make_unique<MenuAction>(*this, "", std::string(menu::kMenuTitle), false);
  top->registerAction("tavel-menu", &ui);
  menuAction_ = top.get();
  actions_.push_back(std::move(top));
  menus_.push_back(std::make_unique<fcitx::Menu>());
  fcitx::Menu* root = menus_.back().get();
  BuildMenu(*root, menu::HostMenu(), false);
  menuAction_->setMenu(root);

  // The dispatcher joins Fcitx's event loop before the thread starts, because the thread's queries
  // are scheduled through it.
  dispatcher_.attach(&instance_->eventLoop());
  libraryThread_ = std::thread([this] { ServeLibrary(); });
}

Engine::~Engine() {
  // Waits until the library thread has published its loop, then quits that loop and joins the
  // thread.
  if (libraryThread_.joinable()) {
    while (g_atomic_pointer_get(&libraryLoop_) == nullptr) std::this_thread::yield();
    g_main_loop_quit(libraryLoop_);
    libraryThread_.join();
  }
  // Detaching only after the join means the thread can no longer schedule anything on the
  // dispatcher.
  dispatcher_.detach();
}

void Engine::BuildMenu(fcitx::Menu& menu, std::span<const menu::MenuItem> items,
                       bool withInsertItems) {
  auto& ui = instance_->userInterfaceManager();
  for (const menu::MenuItem& item : items) {
    std::unique_ptr<MenuAction> action;
    switch (item.kind) {
      case menu::MenuItem::Kind::kSeparator:
        action = std::make_unique<MenuAction>(*this, "", "", false);
        action->setSeparator(true);
        break;
      case menu::MenuItem::Kind::kSubmenu: {
        action = std::make_unique<MenuAction>(*this, "", std::string(item.text), false);
        menus_.push_back(std::make_unique<fcitx::Menu>());
        fcitx::Menu* sub = menus_.back().get();
        // A submenu whose first child is the insert-edit command is the insert menu, and it also
        // gets the user's insert items.
        const bool insertMenu = !item.children.empty() && item.children[0].id == menu::kIdInsertEdit;
        BuildMenu(*sub, item.children, insertMenu);
        action->setMenu(sub);
        break;
      }
      case menu::MenuItem::Kind::kCommand: {
        // The layout, encoding and mode given here do not matter, because MenuAction computes
        // checks and the Tamil keyboard caption when drawn; only the caption and the radio flag
        // are kept.
        const MenuEntry entry = DescribeItem(item, 0, 0, false);
        action = std::make_unique<MenuAction>(*this, std::to_string(item.id),
                                              std::string(entry.text), entry.radio);
        break;
      }
    }
    // actions_ only grows while the menu is built, so its size gives each action a distinct name.
    action->registerAction("tavel-" + std::to_string(actions_.size()), &ui);
    menu.addAction(action.get());
    actions_.push_back(std::move(action));
  }
  if (withInsertItems) {
    insertMenu_ = &menu;
    UpdateInsertItems();
  }
}

// The insert-text items follow the user's menu file, read again whenever a field gets the
// input method.
void Engine::UpdateInsertItems() {
  if (insertMenu_ == nullptr || !services_.insertItems) return;
  std::vector<menu::InsertItem> items = services_.insertItems();
  // The items are compared by id and caption, in order; an unchanged list keeps the existing
  // actions.
  const bool same = std::equal(items.begin(), items.end(), insertItems_.begin(), insertItems_.end(),
                               [](const menu::InsertItem& a, const std::unique_ptr<MenuAction>& b) {
                                 return std::to_string(a.id) == b->command() &&
                                        a.caption == b->shortText(nullptr);
                               });
  if (same) return;
  // Otherwise the old insert actions leave the menu and are freed, and the new ones are numbered
  // from 0.
  for (auto& action : insertItems_) insertMenu_->removeAction(action.get());
  insertItems_.clear();
  auto& ui = instance_->userInterfaceManager();
  for (const menu::InsertItem& insert : items) {
    auto action = std::make_unique<MenuAction>(*this, std::to_string(insert.id), insert.caption,
                                               false);
    action->registerAction("tavel-insert-" + std::to_string(insertItems_.size()), &ui);
    insertMenu_->addAction(action.get());
    insertItems_.push_back(std::move(action));
  }
}

std::vector<fcitx::InputMethodEntry> Engine::listInputMethods() {
  std::vector<fcitx::InputMethodEntry> entries;
  entries.emplace_back(kInputMethodName, "Tavel Tamil", "ta", "tavel");
  entries.back().setLabel("த").setIcon("").setConfigurable(false);
  return entries;
}

FieldState& Engine::State(fcitx::InputContext& ic) { return *ic.propertyFor(&factory_); }

bool Engine::TamilMode(fcitx::InputContext* ic) {
  return ic != nullptr && State(*ic).typist->TamilMode();
}

void Engine::keyEvent(const fcitx::InputMethodEntry&, fcitx::KeyEvent& event) {
  fcitx::InputContext& ic = *event.inputContext();
  FieldState& state = State(ic);
  const fcitx::Key& raw = event.rawKey();
  KeyInput key;
  key.keysym = raw.sym();
  // X key code 38 becomes kernel code 30, the A position; codes of 8 or less give 0, so the key is
  // then reduced by its symbol.
  key.keycode = raw.code() > kXKeycodeOffset ? static_cast<uint32_t>(raw.code() - kXKeycodeOffset) : 0;
  key.keyDown = !event.isRelease();
  key.shift = raw.states().test(fcitx::KeyState::Shift);
  key.ctrl = raw.states().test(fcitx::KeyState::Ctrl);
  key.alt = raw.states().test(fcitx::KeyState::Alt);
  key.super = raw.states().testAny(fcitx::KeyStates{fcitx::KeyState::Super, fcitx::KeyState::Super2});
  key.text = fcitx::Key::keySymToUnicode(raw.sym());
  // Read on every key, so a field that becomes or stops being a password field takes effect at its
  // next key.
  state.typist->SetPassword(ic.capabilityFlags().testAny(fcitx::CapabilityFlag::PasswordOrSensitive));
  ContextOutput out(ic, menuAction_);
  const KeyRoute route = state.typist->Key(key, out);
  // A passed key is left unfiltered, so Fcitx delivers it to the application as it came.
  if (route == KeyRoute::kPass) return;
  // A forwarded key is sent again after whatever Key committed, and the original is then filtered
  // like a taken key.
  if (route == KeyRoute::kForward) ic.forwardKey(raw, event.isRelease());
  event.filterAndAccept();
}

void Engine::activate(const fcitx::InputMethodEntry&, fcitx::InputContextEvent& event) {
  fcitx::InputContext& ic = *event.inputContext();
  UpdateInsertItems();
  // The group is cleared first, so the mode and menu actions appear once per activation.
  ic.statusArea().clearGroup(fcitx::StatusGroup::InputMethod);
  ic.statusArea().addAction(fcitx::StatusGroup::InputMethod, modeAction_);
  ic.statusArea().addAction(fcitx::StatusGroup::InputMethod, menuAction_);
  ContextOutput out(ic, menuAction_);
  State(ic).typist->FocusIn(out);
}

// The focus leaving a field, switching to another input method and a reset asked by the
// application all end the syllable. On focus loss Fcitx (or the client) commits the shown
// pre-edit itself; otherwise nobody does, so the pending text is committed here.
void Engine::EndSyllable(fcitx::InputContextEvent& event) {
  fcitx::InputContext& ic = *event.inputContext();
  FieldState& state = State(ic);
  if (event.type() == fcitx::EventType::InputContextFocusOut) {
    state.typist->Drop();
    return;
  }
  ContextOutput out(ic, menuAction_);
  state.typist->Finish(out);
}

void Engine::deactivate(const fcitx::InputMethodEntry&, fcitx::InputContextEvent& event) {
  EndSyllable(event);
}

void Engine::reset(const fcitx::InputMethodEntry&, fcitx::InputContextEvent& event) {
  EndSyllable(event);
}

std::string Engine::subModeLabelImpl(const fcitx::InputMethodEntry&, fcitx::InputContext& ic) {
  return TamilMode(&ic) ? "த" : "A";
}

void Engine::Activate(fcitx::InputContext& ic, std::string_view command) {
  FieldState& state = State(ic);
  ContextOutput out(ic, menuAction_);
  // Choosing a radio item checks it.
  state.typist->Activate(command, true, out);
  // Updated even when the command redrew nothing, as with commands sent to the control panel.
  ic.updateUserInterface(fcitx::UserInterfaceComponent::StatusArea);
}

template <typename Fn>
bool Engine::OnMainThread(Fn fn) {
  // The promise is shared with the scheduled call, so a call that runs after the wait has timed
  // out still has a promise to fill.
  auto answer = std::make_shared<std::promise<bool>>();
  std::future<bool> result = answer->get_future();
  dispatcher_.schedule([answer, fn] { answer->set_value(fn()); });
  // The addon may be going away; the library's caller then hears "off".
  if (result.wait_for(std::chrono::seconds(3)) != std::future_status::ready) return false;
  return result.get();
}

bool Engine::FocusedTamilMode() {
  // mostRecentInputContext gives the field being asked about; with none, the answer is off.
  return OnMainThread([this] { return TamilMode(instance_->mostRecentInputContext()); });
}

bool Engine::ToggleFocused() {
  return OnMainThread([this] {
    fcitx::InputContext* ic = instance_->mostRecentInputContext();
    if (ic == nullptr) return false;
    ContextOutput out(*ic, menuAction_);
    // Toggle commits pending text, flips that context's mode and redraws its menu.
    const bool on = State(*ic).typist->Toggle(out);
    ic->updateUserInterface(fcitx::UserInterfaceComponent::StatusArea);
    return on;
  });
}

// The library's messages arrive on the session bus in a GLib main context, which Fcitx does
// not run; a thread of the addon runs one, and asks the main thread for the answers.
void Engine::ServeLibrary() {
  GMainContext* context = g_main_context_new();
  // Pushed as the thread's default context, so the window class registered below answers its
  // messages in this loop.
  g_main_context_push_thread_default(context);
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  {
    // The window object lives only inside this block, so it is released before the loop and
    // context are freed.
    auto window = RegisterImeClass({[this] { return FocusedTamilMode(); },
                                    [this] { return ToggleFocused(); }});
    // A failed registration is only reported; the loop still runs, so the destructor's wait for it
    // ends.
    if (!window) g_printerr("tavel: %s\n", window.error().message.c_str());
    // Publishing the loop tells the destructor that it can now be quit.
    g_atomic_pointer_set(&libraryLoop_, loop);
    g_main_loop_run(loop);
  }
  g_main_loop_unref(loop);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
}

fcitx::AddonInstance* EngineFactory::create(fcitx::AddonManager* manager) {
  auto services = SuiteServices();
  if (!services) {
    g_printerr("tavel: %s\n", services.error().message.c_str());
    // A null instance tells Fcitx that the addon could not be created.
    return nullptr;
  }
  return new Engine(manager->instance(), std::move(services.value()));
}

}  // namespace tavel::ime::fcitx5

// Exports EngineFactory as the addon's entry point for Fcitx.
FCITX_ADDON_FACTORY(tavel::ime::fcitx5::EngineFactory)
