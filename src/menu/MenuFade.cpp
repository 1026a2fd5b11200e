/*
 * Fades a set of UI objects out and then deactivates them. Starting the fade takes a snapshot of
 * each object's colours and input flags and turns input off; each frame then writes colours scaled
 * from that snapshot. At the end the roots are deactivated and the snapshot is written back, which
 * also readies the component for another fade.
 */
#include "menu/MenuFade.h"

#include <algorithm>
#include <functional>

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace game {

namespace {
// After the Animator (1000), which writes the hint's pulsing alpha every frame.
constexpr int kFadeOrder = 1100;
}  // namespace

const bd::ClassInfo& MenuFade::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<MenuFade>("MenuFade", kFadeOrder)
                                        .Field("seconds", &MenuFade::seconds)
                                        .Field("also", &MenuFade::also)
                                        .Op("FadeOut", &MenuFade::FadeOut)
                                        .Build();
  return info;
}

void MenuFade::FadeOut() {
  if (fading_) return;
  fading_ = true;
  elapsed_ = 0;
  faded_.clear();
  // Walks the object and all its descendants depth first, storing those with at least one of the
  // three components. The input flags must be saved before they are cleared, or the restore would
  // put back the disabled state.
  const std::function<void(bd::SceneObject&)> collect = [&](bd::SceneObject& o) {
    Faded f;
    f.object = &o;
    bool any = false;
    if (auto* l = o.TryGet<bd::Label>()) f.label = l->color, any = true;
    if (auto* i = o.TryGet<bd::Image>()) {
      f.image = i->color, f.blocksTaps = i->blocksTaps, any = true;
      i->blocksTaps = false;
    }
    if (auto* b = o.TryGet<bd::Button>()) {
      f.button = b->color, f.pressed = b->pressedColor, f.interactable = b->interactable, any = true;
      b->interactable = false;
    }
    if (any) faded_.push_back(f);
    for (bd::SceneObject* c : o.children()) collect(*c);
  };
  collect(object());
  for (const bd::ObjectRef& other : also) {
    if (bd::SceneObject* o = other.Get()) collect(*o);
  }
  // Without a positive duration the hiding happens within this call instead of waiting for the
  // next frame.
  if (seconds <= 0) HideAll();
}

void MenuFade::Frame() {
  if (!fading_) return;
  elapsed_ += time().deltaTime();
  if (elapsed_ >= seconds) {
    HideAll();
    return;
  }
  // Ease out: most of the menu is gone in the first half, so the track shows at once.
  const float left = 1 - elapsed_ / seconds;
  // Halfway through, `left` is 0.5 and the alpha factor already 0.25.
  Apply(left * left);
}

// Scales the saved alpha, not the current one, so frames don't compound and anything written to
// the colour since is overridden: a saved 0.8 at factor 0.25 gives 0.2. Objects that no longer
// resolve are skipped.
void MenuFade::Apply(float alpha) {
  for (Faded& f : faded_) {
    bd::SceneObject* o = f.object.Get();
    if (!o) continue;
    const auto fade = [alpha](bd::Rgba c) { return bd::Rgba{c.r, c.g, c.b, c.a * alpha}; };
    if (auto* l = o->TryGet<bd::Label>()) l->color = fade(f.label);
    if (auto* i = o->TryGet<bd::Image>()) i->color = fade(f.image);
    if (auto* b = o->TryGet<bd::Button>()) b->color = fade(f.button), b->pressedColor = fade(f.pressed);
  }
}

// Deactivation comes before the restore; the other way round, the menu would be back at full
// colour while still active.
void MenuFade::HideAll() {
  object().SetActive(false);
  for (const bd::ObjectRef& other : also) {
    if (bd::SceneObject* o = other.Get()) o->SetActive(false);
  }
  Restore();
}

void MenuFade::Restore() {
  for (Faded& f : faded_) {
    bd::SceneObject* o = f.object.Get();
    if (!o) continue;
    if (auto* l = o->TryGet<bd::Label>()) l->color = f.label;
    if (auto* i = o->TryGet<bd::Image>()) i->color = f.image, i->blocksTaps = f.blocksTaps;
    if (auto* b = o->TryGet<bd::Button>()) {
      b->color = f.button, b->pressedColor = f.pressed, b->interactable = f.interactable;
    }
  }
  faded_.clear();
  fading_ = false;
}

}  // namespace game
