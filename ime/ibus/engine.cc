#include "ime/ibus/engine.h"

#include <map>

#include "ime/ibus/delivery.h"
#include "ime/ibus/keymap.h"
#include "tavel/utf.h"

namespace tavel::ime {
namespace {

EngineServices g_services;
bool g_taskKeysDisabled = false;

bool IsTaskKey(uint32_t vk, bool ctrl) {
  return (vk >= 0x70 && vk <= 0x87) || vk == 0x5B || vk == 0x5C || (ctrl && vk == 0x1B);
}

// Applications with their own Tamil mode; "" collects contexts whose client is unknown.
std::map<std::string, hook::ProcessState>& Applications() {
  static std::map<std::string, hook::ProcessState> apps;
  return apps;
}

// IBus moves one engine object with the focus from input context to input context, so
// what belongs to one text field is kept here, by the input context's object path.
struct TypingContext {
  std::unique_ptr<hook::Composer> composer;
  Delivery delivery;
  int lastLayout = -1;
};

TypingContext& ContextFor(const std::string& path) {
  static std::map<std::string, TypingContext> contexts;
  // Input contexts come and go with windows; keep the table from growing without end.
  if (contexts.size() > 512 && contexts.find(path) == contexts.end()) contexts.clear();
  TypingContext& context = contexts[path];
  if (!context.composer) context.composer = g_services.newComposer();
  return context;
}

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (char32_t ch : text) AppendUtf8(out, ch);
  return out;
}

IBusText* NewText(std::string_view utf8) {
  return ibus_text_new_from_string(std::string(utf8).c_str());
}

class Instance;
Instance* g_focused = nullptr;

class Instance {
 public:
  explicit Instance(IBusEngine* engine) : engine_(engine), ctx_(&ContextFor("")) {}
  ~Instance() {
    if (g_focused == this) g_focused = nullptr;
  }

  hook::ProcessState& App() {
    auto [it, inserted] = Applications().try_emplace(client_);
    if (inserted) it->second.kiosk = g_services.kiosk;
    return it->second;
  }

  bool ProcessKey(guint keyval, guint keycode, guint state) {
    const VirtualKey vk = ReduceKey(keyval, keycode);
    const bool keyDown = (state & IBUS_RELEASE_MASK) == 0;
    if (g_taskKeysDisabled && IsTaskKey(vk.code, (state & IBUS_CONTROL_MASK) != 0)) return TRUE;
    // Another process may have changed the layout; its user keys apply from now on.
    if (const int layout = g_services.shared->Layout(); layout != ctx_->lastLayout) {
      ctx_->lastLayout = layout;
      composer_().LoadTavelLayout();
    }
    // Keep the menu's radio checks in step with changes made elsewhere.
    if (g_services.shared->Layout() != shownLayout_ ||
        g_services.shared->Encoding() != shownEncoding_) {
      RegisterProperties();
    }
    if (password_ || vk.code == 0 || (state & (IBUS_SUPER_MASK | IBUS_MOD4_MASK)) != 0) {
      return PassKey(vk.code, keyval, keycode, state);
    }
    hook::KeyEvent event;
    event.virtualKey = vk.code;
    event.keyDown = keyDown;
    event.extended = vk.extended;
    event.shift = (state & IBUS_SHIFT_MASK) != 0;
    event.ctrl = (state & IBUS_CONTROL_MASK) != 0;
    event.alt = (state & IBUS_MOD1_MASK) != 0;

    hook::KeyHook hook(composer_(), *g_services.shared, App());
    const hook::KeyActions actions = hook.Decide(event, {});
    if (actions.tamilModeChanged || actions.layoutChanged) {
      Commit(delivery_().Flush());
      ShowPreedit(U"");
      RegisterProperties();
    }
    if (actions.showStatus) ShowStatus();
    if (actions.verdict == hook::Verdict::kPass) return PassKey(vk.code, keyval, keycode, state);
    if (actions.composed) {
      const std::u32string text = g_services.toText(actions.text, actions.encoding);
      Apply(delivery_().Apply(actions.replace, actions.eraseUnits, text, Surrounding()));
    }
    return TRUE;
  }

  void FocusIn(const char* path, const char* client) {
    if (client != nullptr) client_ = client;
    ctx_ = &ContextFor(path != nullptr ? path : "");
    preeditShown_ = false;
    g_focused = this;
    RegisterProperties();
  }

  // IBus itself commits the pre-edit (shown in commit mode) of a context that loses the
  // focus or is reset; the engine only forgets it and ends the syllable.
  void FocusOut() {
    Drop();
    password_ = false;  // the next field says what it is
    if (g_focused == this) g_focused = nullptr;
  }

  void Drop() {
    delivery_().Flush();
    composer_().Reset();
    preeditShown_ = false;
  }

  void SetContentType(guint purpose) {
    password_ = purpose == IBUS_INPUT_PURPOSE_PASSWORD || purpose == IBUS_INPUT_PURPOSE_PIN;
  }

  bool TamilMode() { return App().tamilMode; }

  bool Toggle() {
    Commit(delivery_().Flush());
    ShowPreedit(U"");
    hook::KeyHook hook(composer_(), *g_services.shared, App());
    const bool on = hook.Toggle();
    RegisterProperties();
    return on;
  }

  void PropertyActivate(const char* name, guint state) {
    const std::string_view key(name);
    if (key == "mode") {
      Toggle();
      return;
    }
    int id = 0;
    for (char c : key) {
      if (c < '0' || c > '9') return;
      id = id * 10 + (c - '0');
    }
    const menu::Command command = menu::ClassifyCommand(id);
    switch (command.kind) {
      case menu::Command::Kind::kToggleTamil:
        Toggle();
        break;
      case menu::Command::Kind::kSetLayout:
        if (state != PROP_STATE_UNCHECKED) g_services.setLayout(command.value);
        composer_().LoadTavelLayout();
        RegisterProperties();
        break;
      case menu::Command::Kind::kSetEncoding:
        if (state != PROP_STATE_UNCHECKED) g_services.setEncoding(command.value);
        RegisterProperties();
        break;
      case menu::Command::Kind::kSendToHost:
        Commit(delivery_().Flush());
        ShowPreedit(U"");
        g_services.sendToHost(id);
        break;
      case menu::Command::Kind::kNotOurs:
        break;
    }
  }

 private:
  gboolean PassKey(uint32_t vk, guint keyval, guint keycode, guint state) {
    PassedKey key;
    key.id = keycode != 0 ? keycode : (keyval | 0x80000000u);
    key.keyDown = (state & IBUS_RELEASE_MASK) == 0;
    key.modifier = IsModifierKey(vk);
    key.text = KeyText(keyval, state);
    const DeliveryPlan plan = delivery_().Pass(key);
    Apply(plan);
    if (plan.route == KeyRoute::kForward) ibus_engine_forward_key_event(engine_, keyval, keycode, state);
    return plan.route != KeyRoute::kPass;
  }

  // What a key types by itself; chords and control characters type nothing.
  static char32_t KeyText(guint keyval, guint state) {
    if ((state & (IBUS_CONTROL_MASK | IBUS_MOD1_MASK | IBUS_SUPER_MASK | IBUS_MOD4_MASK)) != 0) {
      return 0;
    }
    const char32_t ch = ibus_keyval_to_unicode(keyval);
    return ch < 0x20 || ch == 0x7F ? 0 : ch;
  }

  bool Surrounding() const {
    return (engine_->client_capabilities & IBUS_CAP_SURROUNDING_TEXT) != 0;
  }

  void Commit(std::u32string_view text) {
    if (text.empty()) return;
    ibus_engine_commit_text(engine_, NewText(Utf8(text)));
  }

  void ShowPreedit(std::u32string_view text) {
    if (text.empty() && !preeditShown_) return;
    IBusText* preedit = NewText(Utf8(text));
    if (!text.empty()) {
      ibus_text_append_attribute(preedit, IBUS_ATTR_TYPE_UNDERLINE, IBUS_ATTR_UNDERLINE_SINGLE, 0,
                                 static_cast<gint>(text.size()));
    }
    ibus_engine_update_preedit_text_with_mode(engine_, preedit, static_cast<guint>(text.size()),
                                              !text.empty(), IBUS_ENGINE_PREEDIT_COMMIT);
    preeditShown_ = !text.empty();
  }

  void Apply(const DeliveryPlan& plan) {
    Commit(plan.commit);
    if (plan.deleteBefore > 0 || plan.backspaces > 0) ShowPreedit(U"");
    if (plan.deleteBefore > 0) {
      ibus_engine_delete_surrounding_text(engine_, -plan.deleteBefore,
                                          static_cast<guint>(plan.deleteBefore));
    }
    for (int i = 0; i < plan.backspaces; ++i) {
      ibus_engine_forward_key_event(engine_, IBUS_KEY_BackSpace, 14, 0);
      ibus_engine_forward_key_event(engine_, IBUS_KEY_BackSpace, 14, IBUS_RELEASE_MASK);
    }
    if (plan.preeditChanged) ShowPreedit(plan.preedit);
  }

  void ShowStatus() {
    const int layout = g_services.shared->Layout();
    const int encoding = g_services.shared->Encoding();
    g_services.notify(menu::kStatusTitle,
                      menu::StatusText(g_services.layoutName(layout),
                                       g_services.encodingName(encoding), TamilMode()));
  }

  IBusPropList* BuildList(std::span<const menu::MenuItem> items, int layout, int encoding,
                          bool withInsertItems) {
    IBusPropList* list = ibus_prop_list_new();
    int index = 0;
    for (const menu::MenuItem& item : items) {
      ++index;
      IBusProperty* prop = nullptr;
      switch (item.kind) {
        case menu::MenuItem::Kind::kSeparator:
          prop = ibus_property_new(("sep." + std::to_string(nextKey_++)).c_str(), PROP_TYPE_SEPARATOR,
                                   nullptr, nullptr, nullptr, TRUE, TRUE, PROP_STATE_UNCHECKED,
                                   nullptr);
          break;
        case menu::MenuItem::Kind::kSubmenu: {
          const bool insertMenu = !item.children.empty() && item.children[0].id == menu::kIdInsertEdit;
          prop = ibus_property_new(("menu." + std::to_string(nextKey_++)).c_str(), PROP_TYPE_MENU,
                                   NewText(item.text), nullptr, nullptr, TRUE, TRUE,
                                   PROP_STATE_UNCHECKED,
                                   BuildList(item.children, layout, encoding, insertMenu));
          break;
        }
        case menu::MenuItem::Kind::kCommand: {
          std::string_view text = item.text;
          IBusPropType type = PROP_TYPE_NORMAL;
          IBusPropState checked = PROP_STATE_UNCHECKED;
          if (item.id == menu::kIdTamilKeyboard) text = menu::TamilKeyboardCaption(TamilMode());
          if (menu::IsLayoutItem(item.id)) {
            type = PROP_TYPE_RADIO;
            if (item.id - menu::kIdLayoutBase == layout) checked = PROP_STATE_CHECKED;
          } else if (menu::IsEncodingItem(item.id)) {
            type = PROP_TYPE_RADIO;
            if (item.id - menu::kIdEncodingBase == encoding) checked = PROP_STATE_CHECKED;
          }
          prop = ibus_property_new(std::to_string(item.id).c_str(), type, NewText(text), nullptr,
                                   nullptr, TRUE, TRUE, checked, nullptr);
          break;
        }
      }
      ibus_prop_list_append(list, prop);
    }
    if (withInsertItems && g_services.insertItems) {
      for (const menu::InsertItem& insert : g_services.insertItems()) {
        ibus_prop_list_append(list, ibus_property_new(std::to_string(insert.id).c_str(),
                                                      PROP_TYPE_NORMAL, NewText(insert.caption),
                                                      nullptr, nullptr, TRUE, TRUE,
                                                      PROP_STATE_UNCHECKED, nullptr));
      }
    }
    return list;
  }

  void RegisterProperties() {
    const int layout = g_services.shared->Layout();
    const int encoding = g_services.shared->Encoding();
    shownLayout_ = layout;
    shownEncoding_ = encoding;
    const bool on = TamilMode();
    nextKey_ = 0;
    IBusPropList* root = ibus_prop_list_new();
    IBusProperty* mode = ibus_property_new(
        "mode", PROP_TYPE_NORMAL, NewText(menu::TamilKeyboardCaption(on)), nullptr,
        NewText(on ? "Tamil mode on" : "Tamil mode off"), TRUE, TRUE, PROP_STATE_UNCHECKED, nullptr);
    ibus_property_set_symbol(mode, NewText(on ? "த" : "A"));
    ibus_prop_list_append(root, mode);
    ibus_prop_list_append(root, ibus_property_new("menu", PROP_TYPE_MENU, NewText(menu::kMenuTitle),
                                                  nullptr, nullptr, TRUE, TRUE, PROP_STATE_UNCHECKED,
                                                  BuildList(menu::HostMenu(), layout, encoding, false)));
    ibus_engine_register_properties(engine_, root);
  }

  hook::Composer& composer_() { return *ctx_->composer; }
  Delivery& delivery_() { return ctx_->delivery; }

  IBusEngine* engine_;
  TypingContext* ctx_;
  std::string client_;
  bool password_ = false;
  bool preeditShown_ = false;
  int nextKey_ = 0;
  int shownLayout_ = -1;
  int shownEncoding_ = -1;
};

}  // namespace
}  // namespace tavel::ime

// GObject glue: the engine type IBus instantiates for each input context.
extern "C" {

typedef struct {
  IBusEngine parent;
  tavel::ime::Instance* impl;
} TavelEngine;

typedef struct {
  IBusEngineClass parent;
} TavelEngineClass;

G_DEFINE_TYPE(TavelEngine, tavel_engine, IBUS_TYPE_ENGINE)

static tavel::ime::Instance* Impl(IBusEngine* engine) {
  return reinterpret_cast<TavelEngine*>(engine)->impl;
}

static void tavel_engine_init(TavelEngine* self) {
  self->impl = new tavel::ime::Instance(IBUS_ENGINE(self));
}

static void tavel_engine_destroy(IBusObject* object) {
  TavelEngine* self = reinterpret_cast<TavelEngine*>(object);
  delete self->impl;
  self->impl = nullptr;
  IBUS_OBJECT_CLASS(tavel_engine_parent_class)->destroy(object);
}

static gboolean tavel_engine_process_key_event(IBusEngine* engine, guint keyval, guint keycode,
                                               guint state) {
  return Impl(engine)->ProcessKey(keyval, keycode, state);
}

static void tavel_engine_focus_in(IBusEngine* engine) { Impl(engine)->FocusIn(nullptr, nullptr); }
static void tavel_engine_focus_in_id(IBusEngine* engine, const gchar* path, const gchar* client) {
  Impl(engine)->FocusIn(path, client);
}
static void tavel_engine_focus_out(IBusEngine* engine) { Impl(engine)->FocusOut(); }
static void tavel_engine_focus_out_id(IBusEngine* engine, const gchar*) {
  Impl(engine)->FocusOut();
}
static void tavel_engine_reset(IBusEngine* engine) { Impl(engine)->Drop(); }
static void tavel_engine_disable(IBusEngine* engine) { Impl(engine)->Drop(); }
static void tavel_engine_set_content_type(IBusEngine* engine, guint purpose, guint) {
  Impl(engine)->SetContentType(purpose);
}
static void tavel_engine_property_activate(IBusEngine* engine, const gchar* name, guint state) {
  Impl(engine)->PropertyActivate(name, state);
}

static void tavel_engine_class_init(TavelEngineClass* klass) {
  IBUS_OBJECT_CLASS(klass)->destroy = tavel_engine_destroy;
  IBusEngineClass* engine = IBUS_ENGINE_CLASS(klass);
  engine->process_key_event = tavel_engine_process_key_event;
  engine->focus_in = tavel_engine_focus_in;
  engine->focus_in_id = tavel_engine_focus_in_id;
  engine->focus_out = tavel_engine_focus_out;
  engine->focus_out_id = tavel_engine_focus_out_id;
  engine->reset = tavel_engine_reset;
  engine->disable = tavel_engine_disable;
  engine->set_content_type = tavel_engine_set_content_type;
  engine->property_activate = tavel_engine_property_activate;
}

// Engines are created with has-focus-id so that IBus names the client application.
static IBusEngine* CreateEngine(IBusFactory* factory, const gchar* engineName, gpointer) {
  static int serial = 0;
  const std::string path = "/org/freedesktop/IBus/Engine/Tavel/" + std::to_string(++serial);
  return IBUS_ENGINE(g_object_new(tavel_engine_get_type(), "engine-name", engineName,
                                  "object-path", path.c_str(), "connection",
                                  ibus_service_get_connection(IBUS_SERVICE(factory)),
                                  "has-focus-id", TRUE, nullptr));
}

}  // extern "C"

namespace tavel::ime {

void InstallEngine(IBusBus* bus, const EngineServices& services, const char* engineName) {
  g_services = services;
  IBusFactory* factory = ibus_factory_new(ibus_bus_get_connection(bus));
  ibus_factory_add_engine(factory, engineName, tavel_engine_get_type());
  g_signal_connect(factory, "create-engine", G_CALLBACK(CreateEngine), nullptr);
}

bool FocusedTamilMode() { return g_focused != nullptr && g_focused->TamilMode(); }

bool ToggleFocused() { return g_focused != nullptr && g_focused->Toggle(); }

void SetTaskKeysDisabled(bool disabled) { g_taskKeysDisabled = disabled; }
bool TaskKeysDisabled() { return g_taskKeysDisabled; }

}  // namespace tavel::ime
