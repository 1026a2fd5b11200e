#pragma once

#include <vector>

#include "platform/math/Rgba.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"

namespace game {

/// Lets the start menu leave gently when the run starts: `FadeOut` fades every label, image and
/// button under the component's object and under each of `also` (the menu's gear and hint,
/// which live elsewhere) to nothing over `seconds`, then hides them all. From the
/// first faded frame on nothing in it takes a tap (a finger already steering is not caught by a
/// button on its way out). The colours are put back once it is hidden, so the menu would show as
/// the scene made it if it were shown again.
///
/// Runs after the animators (a pulsing hint's alpha) and the menu's own tinting, so the fade has
/// the last word on every colour in it.
class MenuFade : public bd::Behaviour {
  BD_COMPONENT(MenuFade)

 public:
  void Frame() override;

  /// Starts the fade; a second call while fading changes nothing.
  void FadeOut();

  float seconds = 0.35f;
  std::vector<bd::ObjectRef> also;


 private:
  struct Faded {
    bd::ObjectRef object;
    bd::Rgba label, image, button, pressed;
    bool interactable = false, blocksTaps = false;
  };
  void Apply(float alpha);
  void Restore();
  void HideAll();

  std::vector<Faded> faded_;
  bool fading_ = false;
  float elapsed_ = 0;
};

}  // namespace game
