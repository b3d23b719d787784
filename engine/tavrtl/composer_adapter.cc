/*
 * Adapts engine::Composer to the hook's Composer interface. Press forwards the key with the
 * encoding and layout, and repackages the engine's KeyEdit as a ComposerEdit; the other methods
 * forward reset, layout loading, the previous key and key translation. NewComposer loads the Tavel
 * layout from the user's settings before handing the composer out.
 */
#include "engine/tavrtl/composer_adapter.h"

#include "engine/composer.h"
#include "engine/tavrtl/settings.h"

namespace tavel::rtl {
namespace {

class EngineComposer : public hook::Composer {
 public:
  hook::ComposerEdit Press(uint32_t virtualKey, bool shift, int encoding, int layout) override {
    edit_ = composer_.Press(static_cast<int>(virtualKey), shift, encoding, layout);
    return {edit_.passThrough, edit_.replace, edit_.eraseUnits, edit_.text()};
  }
  void Reset() override { composer_.Reset(); }
  void LoadTavelLayout() override { composer_.LoadTavelLayout(ReadTavelLayoutSettings()); }
  uint16_t PrevKey() const override { return composer_.state().prevKey; }
  uint16_t Translate(uint32_t virtualKey, bool shift) const override {
    return engine::Translate(static_cast<int>(virtualKey), shift);
  }

 private:
  engine::Composer composer_;
  engine::KeyEdit edit_;
};

}  // namespace

std::unique_ptr<hook::Composer> NewComposer() {
  auto composer = std::make_unique<EngineComposer>();
  composer->LoadTavelLayout();  // as when the engine is loaded into a process
  return composer;
}

}  // namespace tavel::rtl
