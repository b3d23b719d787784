/*
 * Provides the GObject engine type IBus creates for each input context; each engine owns an
 * Instance that turns IBus key, focus, reset, content-type and property events into calls on a
 * Typist. Instance also implements TypingOutput, so the Typist's commits, pre-edit, deletions,
 * BackSpaces and menus go back out through the same IBusEngine. Per-field state lives in a table
 * keyed by input-context path and per-application state in one keyed by client name, and both are
 * re-attached on every focus-in. InstallEngine must run before any engine exists, since every
 * Instance, from its constructor on, reads the services it stores. g_focused names the instance
 * holding the focus for FocusedTamilMode and ToggleFocused.
 */
#include "ime/ibus/engine.h"

#include <map>

#include "ime/common/typist.h"
#include "tavel/utf.h"

namespace tavel::ime {
namespace {

// Set only by InstallEngine.
EngineServices g_services;

// Applications with their own Tamil mode; "" collects contexts whose client is unknown.
std::map<std::string, hook::ProcessState>& Applications() {
  // Entries are created on first sight of a client name and never removed.
  static std::map<std::string, hook::ProcessState> apps;
  return apps;
}

// IBus moves one engine object with the focus from input context to input context, so
// what belongs to one text field is kept here, by the input context's object path.
TypingContext& ContextFor(const std::string& path) {
  static std::map<std::string, TypingContext> contexts;
  // Input contexts come and go with windows; keep the table from growing without end.
  if (contexts.size() > 512 && contexts.find(path) == contexts.end()) contexts.clear();
  return contexts[path];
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
// Cleared by this instance's destructor and by its FocusOut, so it never points at a deleted
// Instance.
Instance* g_focused = nullptr;

class Instance final : public TypingOutput {
 public:
  // Until the first focus-in, the typist works on the unnamed field of the unnamed client.
  explicit Instance(IBusEngine* engine) : engine_(engine), typist_(g_services) { Attach(""); }
  ~Instance() override {
    if (g_focused == this) g_focused = nullptr;
  }

  bool ProcessKey(guint keyval, guint keycode, guint state) {
    KeyInput key;
    key.keysym = keyval;
    key.keycode = keycode;
    // Both presses and releases arrive here; only the release mask tells them apart.
    key.keyDown = (state & IBUS_RELEASE_MASK) == 0;
    key.shift = (state & IBUS_SHIFT_MASK) != 0;
    key.ctrl = (state & IBUS_CONTROL_MASK) != 0;
    key.alt = (state & IBUS_MOD1_MASK) != 0;
    key.super = (state & (IBUS_SUPER_MASK | IBUS_MOD4_MASK)) != 0;
    // Keys that have no character give 0 here.
    key.text = ibus_keyval_to_unicode(keyval);
    const KeyRoute route = typist_.Key(key, *this);
    // A forwarded key is sent on to the application unchanged and still reported as handled, so
    // the application sees it only once; only kPass lets IBus deliver the original key.
    if (route == KeyRoute::kForward) ibus_engine_forward_key_event(engine_, keyval, keycode, state);
    return route != KeyRoute::kPass;
  }

  void FocusIn(const char* path, const char* client) {
    // Plain focus_in passes no client, so the last known client name is kept; a missing path
    // selects the shared unnamed field.
    if (client != nullptr) client_ = client;
    Attach(path != nullptr ? path : "");
    // Attach runs before the typist's FocusIn, so the typist already works on the new field's
    // state.
    g_focused = this;
    typist_.FocusIn(*this);
  }

  // IBus itself commits the pre-edit (shown in commit mode) of a context that loses the
  // focus or is reset; the engine only forgets it and ends the syllable.
  void FocusOut() {
    typist_.Drop();
    typist_.SetPassword(false);  // the next field says what it is
    if (g_focused == this) g_focused = nullptr;
  }

  void Drop() { typist_.Drop(); }

  void SetContentType(guint purpose) {
    // Password and PIN fields switch the typist to password mode, and any other purpose switches
    // it off.
    typist_.SetPassword(purpose == IBUS_INPUT_PURPOSE_PASSWORD || purpose == IBUS_INPUT_PURPOSE_PIN);
  }

  bool TamilMode() const { return typist_.TamilMode(); }
  bool Toggle() { return typist_.Toggle(*this); }

  void PropertyActivate(const char* name, guint state) {
    // Any state other than unchecked counts as switched on.
    typist_.Activate(name, state != PROP_STATE_UNCHECKED, *this);
  }

  // TypingOutput
  void Commit(std::u32string_view text) override {
    ibus_engine_commit_text(engine_, NewText(Utf8(text)));
  }

  void ShowPreedit(std::u32string_view text) override {
    IBusText* preedit = NewText(Utf8(text));
    if (!text.empty()) {
      // The underline spans the whole pre-edit: the u32string length counts code points, which
      // match the character offsets of IBus attributes.
      ibus_text_append_attribute(preedit, IBUS_ATTR_TYPE_UNDERLINE, IBUS_ATTR_UNDERLINE_SINGLE, 0,
                                 static_cast<gint>(text.size()));
    }
    // The cursor sits after the last character, and an empty text hides the pre-edit rather than
    // showing an empty one.
    ibus_engine_update_preedit_text_with_mode(engine_, preedit, static_cast<guint>(text.size()),
                                              !text.empty(), IBUS_ENGINE_PREEDIT_COMMIT);
  }

  void DeleteBefore(int count) override {
    // The negative offset starts the deletion count characters before the cursor, so exactly those
    // characters go.
    ibus_engine_delete_surrounding_text(engine_, -count, static_cast<guint>(count));
  }

  void SendBackspace() override {
    // Sent as a press followed by a release, so the application receives one complete keystroke.
    ibus_engine_forward_key_event(engine_, IBUS_KEY_BackSpace, 14, 0);
    ibus_engine_forward_key_event(engine_, IBUS_KEY_BackSpace, 14, IBUS_RELEASE_MASK);
  }

  bool SurroundingText() const override {
    // Uses the capabilities the client last reported to this engine.
    return (engine_->client_capabilities & IBUS_CAP_SURROUNDING_TEXT) != 0;
  }

  void MenuChanged() override {
    const int layout = g_services.shared->Layout();
    const int encoding = g_services.shared->Encoding();
    const bool on = TamilMode();
    // Restarting the counter numbers the separator and submenu keys from 0 on each rebuild;
    // command items are keyed by their numeric id, which is the name PropertyActivate later
    // receives.
    nextKey_ = 0;
    IBusPropList* root = ibus_prop_list_new();
    IBusProperty* mode = ibus_property_new(
        "mode", PROP_TYPE_NORMAL, NewText(menu::TamilKeyboardCaption(on)), nullptr,
        NewText(on ? "Tamil mode on" : "Tamil mode off"), TRUE, TRUE, PROP_STATE_UNCHECKED, nullptr);
    ibus_property_set_symbol(mode, NewText(on ? "த" : "A"));
    ibus_prop_list_append(root, mode);
    // The top level of the host menu never gets the insert items appended.
    ibus_prop_list_append(root, ibus_property_new("menu", PROP_TYPE_MENU, NewText(menu::kMenuTitle),
                                                  nullptr, nullptr, TRUE, TRUE, PROP_STATE_UNCHECKED,
                                                  BuildList(menu::HostMenu(), layout, encoding, false)));
    ibus_engine_register_properties(engine_, root);
  }

 private:
  void Attach(const std::string& path) {
    // The kiosk setting is copied from the services only when an application entry is first
    // created.
    auto [app, inserted] = Applications().try_emplace(client_);
    if (inserted) app->second.kiosk = g_services.kiosk;
    typist_.Attach(ContextFor(path), app->second);
  }

  IBusPropList* BuildList(std::span<const menu::MenuItem> items, int layout, int encoding,
                          bool withInsertItems) {
    IBusPropList* list = ibus_prop_list_new();
    for (const menu::MenuItem& item : items) {
      IBusProperty* prop = nullptr;
      switch (item.kind) {
        case menu::MenuItem::Kind::kSeparator:
          prop = ibus_property_new(("sep." + std::to_string(nextKey_++)).c_str(), PROP_TYPE_SEPARATOR,
                                   nullptr, nullptr, nullptr, TRUE, TRUE, PROP_STATE_UNCHECKED,
                                   nullptr);
          break;
        case menu::MenuItem::Kind::kSubmenu: {
          // A submenu whose first child is the insert-edit command gets the service's insert items
          // appended after its own items.
          const bool insertMenu = !item.children.empty() && item.children[0].id == menu::kIdInsertEdit;
          prop = ibus_property_new(("menu." + std::to_string(nextKey_++)).c_str(), PROP_TYPE_MENU,
                                   NewText(item.text), nullptr, nullptr, TRUE, TRUE,
                                   PROP_STATE_UNCHECKED,
                                   BuildList(item.children, layout, encoding, insertMenu));
          break;
        }
        case menu::MenuItem::Kind::kCommand: {
          // Captions, radio type and checked state come from the current layout, encoding and
          // mode, so the menu reflects a change only once MenuChanged rebuilds it.
          const MenuEntry entry = DescribeItem(item, layout, encoding, TamilMode());
          prop = ibus_property_new(std::to_string(item.id).c_str(),
                                   entry.radio ? PROP_TYPE_RADIO : PROP_TYPE_NORMAL,
                                   NewText(entry.text), nullptr, nullptr, TRUE, TRUE,
                                   entry.checked ? PROP_STATE_CHECKED : PROP_STATE_UNCHECKED,
                                   nullptr);
          break;
        }
      }
      ibus_prop_list_append(list, prop);
    }
    // The insert-items callback is optional, and no items are added when it is empty.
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

  IBusEngine* engine_;
  Typist typist_;
  std::string client_;
  int nextKey_ = 0;
};

}  // namespace
}  // namespace tavel::ime

// GObject glue: the engine type IBus instantiates for each input context.
extern "C" {

typedef struct {
  IBusEngine parent;
  // Created in tavel_engine_init and deleted in tavel_engine_destroy.
  tavel::ime::Instance* impl;
} TavelEngine;

typedef struct {
  IBusEngineClass parent;
} TavelEngineClass;

G_DEFINE_TYPE(TavelEngine, tavel_engine, IBUS_TYPE_ENGINE)

static tavel::ime::Instance* Impl(IBusEngine* engine) {
  // The cast holds because IBusEngine is the first member of TavelEngine.
  return reinterpret_cast<TavelEngine*>(engine)->impl;
}

static void tavel_engine_init(TavelEngine* self) {
  self->impl = new tavel::ime::Instance(IBUS_ENGINE(self));
}

static void tavel_engine_destroy(IBusObject* object) {
  TavelEngine* self = reinterpret_cast<TavelEngine*>(object);
  delete self->impl;
  // Deleting a null pointer does nothing, so a repeated destroy does not delete the Instance
  // twice.
  self->impl = nullptr;
  // Chains up so IBus releases its own part of the object.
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
// The path of the context losing the focus is not needed; the instance leaves its field the same
// way either way.
static void tavel_engine_focus_out_id(IBusEngine* engine, const gchar*) {
  Impl(engine)->FocusOut();
}
static void tavel_engine_reset(IBusEngine* engine) { Impl(engine)->Drop(); }
// Reset and disable only forget the syllable; the pre-edit shown in commit mode is left to IBus.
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
  // Each engine gets its own object path: the second one created is ".../Engine/Tavel/2".
  const std::string path = "/org/freedesktop/IBus/Engine/Tavel/" + std::to_string(++serial);
  return IBUS_ENGINE(g_object_new(tavel_engine_get_type(), "engine-name", engineName,
                                  "object-path", path.c_str(), "connection",
                                  ibus_service_get_connection(IBUS_SERVICE(factory)),
                                  "has-focus-id", TRUE, nullptr));
}

}  // extern "C"

namespace tavel::ime {

// Stores the services before registering the factory, so no engine can be constructed without
// them; each engine of this name is then built by CreateEngine.
void InstallEngine(IBusBus* bus, const EngineServices& services, const char* engineName) {
  g_services = services;
  IBusFactory* factory = ibus_factory_new(ibus_bus_get_connection(bus));
  ibus_factory_add_engine(factory, engineName, tavel_engine_get_type());
  g_signal_connect(factory, "create-engine", G_CALLBACK(CreateEngine), nullptr);
}

// False while no Tavel field holds the focus.
bool FocusedTamilMode() { return g_focused != nullptr && g_focused->TamilMode(); }

bool ToggleFocused() { return g_focused != nullptr && g_focused->Toggle(); }

}  // namespace tavel::ime
