/*
 * Stateless helpers for the label effects: the caller owns the colour and timer that FadeStep
 * changes.
 */
#include "score/Feedback.h"

#include "platform/math/LookRotation.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"

namespace game {

void FaceMainCamera(bd::SceneObject& o) {
  bd::Camera* cam = bd::Camera::Main(o.scene());
  if (!cam) throw bd::PlatformError::MissingReference("main camera");
  const bd::Quat r = cam->object().rotation();
  const bd::Vec3 p = o.position();
  o.SetRotation(bd::LookRotation((p + r * bd::Vec3::Forward()) - p, r * bd::Vec3::Up()));
}

void FadeStep(bd::Label& text, bd::Rgba& textColor, float& disappearTimer, float rate, float dt) {
  disappearTimer -= dt;
  // A delay of 0 with dt 0.02 becomes -0.02, so fading begins on the first step.
  if (disappearTimer < 0) {
    textColor.a -= rate * dt;
    text.color = textColor;
  }
}

}  // namespace game
