// The Tavel input method as a Fcitx5 addon: each input context keeps its own field state and
// Tamil mode; the host menu is a pair of status-area actions (the mode, and the "&+Quorel"
// menu with the same captions and command identifiers as everywhere else).
#pragma once

#include <fcitx/action.h>
#include <fcitx/addonfactory.h>
#include <fcitx/addoninstance.h>
#include <fcitx/addonmanager.h>
#include <fcitx/inputcontextproperty.h>
#include <fcitx/inputmethodengine.h>
#include <fcitx/instance.h>
#include <fcitx/menu.h>
#include <fcitx-utils/eventdispatcher.h>
#include <glib.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ime/common/services.h"
#include "ime/common/typist.h"

namespace tavel::ime::fcitx5 {

inline constexpr char kInputMethodName[] = "tavel";

// What belongs to one input context.
struct FieldState : public fcitx::InputContextProperty {
  TypingContext context;
  hook::ProcessState app;
  std::unique_ptr<Typist> typist;
};

class Engine;

// One status-area action: the mode switch, a submenu, or a command of the host menu.
class MenuAction final : public fcitx::Action {
 public:
  MenuAction(Engine& engine, std::string command, std::string text, bool radio)
      : engine_(engine), command_(std::move(command)), text_(std::move(text)), radio_(radio) {
    setCheckable(radio);
  }
  std::string shortText(fcitx::InputContext* ic) const override;
  std::string longText(fcitx::InputContext* ic) const override;
  std::string icon(fcitx::InputContext*) const override { return {}; }
  bool isChecked(fcitx::InputContext* ic) const override;
  void activate(fcitx::InputContext* ic) override;
  const std::string& command() const { return command_; }

 private:
  Engine& engine_;
  std::string command_;  // "mode", a command identifier, or "" for a submenu
  std::string text_;
  bool radio_;
};

class Engine final : public fcitx::InputMethodEngineV2 {
 public:
  Engine(fcitx::Instance* instance, EngineServices services);
  ~Engine() override;

  std::vector<fcitx::InputMethodEntry> listInputMethods() override;
  void keyEvent(const fcitx::InputMethodEntry& entry, fcitx::KeyEvent& event) override;
  void activate(const fcitx::InputMethodEntry& entry, fcitx::InputContextEvent& event) override;
  void deactivate(const fcitx::InputMethodEntry& entry, fcitx::InputContextEvent& event) override;
  void reset(const fcitx::InputMethodEntry& entry, fcitx::InputContextEvent& event) override;
  std::string subModeLabelImpl(const fcitx::InputMethodEntry&, fcitx::InputContext& ic) override;
  std::string subModeIconImpl(const fcitx::InputMethodEntry&, fcitx::InputContext&) override {
    return {};
  }

  FieldState& State(fcitx::InputContext& ic);
  void Activate(fcitx::InputContext& ic, std::string_view command);
  bool TamilMode(fcitx::InputContext* ic);
  int Layout() const { return services_.shared->Layout(); }
  int Encoding() const { return services_.shared->Encoding(); }

  // For the library's messages, from any thread: the focused context's mode, and its toggle.
  bool FocusedTamilMode();
  bool ToggleFocused();

 private:
  void BuildMenu(fcitx::Menu& menu, std::span<const menu::MenuItem> items, bool withInsertItems);
  void EndSyllable(fcitx::InputContextEvent& event);
  void UpdateInsertItems();
  template <typename Fn>
  bool OnMainThread(Fn fn);
  void ServeLibrary();

  fcitx::Instance* instance_;
  EngineServices services_;
  fcitx::FactoryFor<FieldState> factory_;
  std::vector<std::unique_ptr<MenuAction>> actions_;
  std::vector<std::unique_ptr<fcitx::Menu>> menus_;
  fcitx::Menu* insertMenu_ = nullptr;
  std::vector<std::unique_ptr<MenuAction>> insertItems_;
  MenuAction* modeAction_ = nullptr;
  MenuAction* menuAction_ = nullptr;
  fcitx::EventDispatcher dispatcher_;
  std::thread libraryThread_;
  GMainLoop* libraryLoop_ = nullptr;
};

class EngineFactory final : public fcitx::AddonFactory {
 public:
  fcitx::AddonInstance* create(fcitx::AddonManager* manager) override;
};

}  // namespace tavel::ime::fcitx5
