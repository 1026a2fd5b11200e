/*
 * Animates a label on physics steps, using a colour copied from it at creation; that copy carries
 * the running alpha and overwrites the label's colour on each fading step.
 */
#include "score/Bonus2.h"

#include "platform/core/Time.h"
#include "platform/scene/Scene.h"
#include "score/Feedback.h"

namespace game {

namespace {
constexpr double kLifeSeconds = 1;
// Per step, not per second: 50 steps a second give 4.5 units, while the fade scales with time.
constexpr float kRisePerStep = 0.09f;
constexpr float kFadePerSecond = 0.5f;
}  // namespace

const bd::ClassInfo& Bonus2::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<Bonus2>("Bonus2")
                                        .Field("textColor", &Bonus2::textColor)
                                        .Field("disappearTimer", &Bonus2::disappearTimer)
                                        .Build();
  return info;
}

void Bonus2::Created() {
  text = object().TryGet<bd::Label>();
  textColor = text->color;
}

void Bonus2::Started() { scene().Destroy(object(), kLifeSeconds); }

void Bonus2::PhysicsStep() {
  FaceMainCamera(object());
  const bd::Vec3 p = object().position();
  object().SetPosition({p.x, p.y + kRisePerStep, p.z});
  FadeStep(*text, textColor, disappearTimer, kFadePerSecond, time().deltaTime());
}

}  // namespace game
