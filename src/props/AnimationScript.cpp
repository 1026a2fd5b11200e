/*
 * Runs up to three independent motions in each physics step, gated by `isAnimated` and then by one
 * flag apiece. Each motion keeps its own state, so a flag switched off freezes it mid-leg and
 * switching it on resumes from there.
 */
#include "props/AnimationScript.h"

#include "platform/core/Time.h"
#include "platform/core/Random.h"
#include "platform/scene/SceneObject.h"

namespace game {

const bd::ClassInfo& AnimationScript::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<AnimationScript>("AnimationScript")
                                        .Field("isAnimated", &AnimationScript::isAnimated)
                                        .Field("isRotating", &AnimationScript::isRotating)
                                        .Field("isFloating", &AnimationScript::isFloating)
                                        .Field("isScaling", &AnimationScript::isScaling)
                                        .Field("rotationAngle", &AnimationScript::rotationAngle)
                                        .Field("rotationSpeed", &AnimationScript::rotationSpeed)
                                        .Field("floatSpeed", &AnimationScript::floatSpeed)
                                        .Field("floatRate", &AnimationScript::floatRate)
                                        .Field("startScale", &AnimationScript::startScale)
                                        .Field("endScale", &AnimationScript::endScale)
                                        .Field("scaleSpeed", &AnimationScript::scaleSpeed)
                                        .Field("scaleRate", &AnimationScript::scaleRate)
                                        .Build();
  return info;
}

void AnimationScript::Started() {
  floatSpeed = bd::Random::Range(0.001f, 0.006f);
  rotationSpeed = bd::Random::Range(10.0f, 20.0f);
  floatRate = bd::Random::Range(0.4f, 0.8f);
}

void AnimationScript::PhysicsStep() {
  if (!isAnimated) return;
  const float dt = time().deltaTime();
  if (isRotating) Spin(dt);
  if (isFloating) Drift(dt);
  if (isScaling) Pulse(dt);
}

// With an angle of (0, 1, 0), speed 15 and a 0.02 s step, this turns 0.3 degrees.
void AnimationScript::Spin(float dt) { object().Rotate(rotationAngle * rotationSpeed * dt, true); }

void AnimationScript::Drift(float dt) {
  floatTimer += dt;
  object().Translate({0, 0, floatSpeed}, true);
  if (floatTimer >= floatRate) {
    // `goingUp` tells whether the sign flips at this boundary, not which way the prop is moving.
    if (goingUp) {
      goingUp = false;
      floatSpeed = -floatSpeed;
    } else {
      // The sign is kept for one more leg. At 0.05 a leg, the offsets at successive leg ends are
      // 0.05, 0, -0.05, 0, 0.05.
      goingUp = true;
    }
    floatTimer = 0;
  }
}

void AnimationScript::Pulse(float dt) {
  scaleTimer += dt;
  const bd::Vec3 target = scalingUp ? endScale : startScale;
  // Lerps from the current scale, so the change slows near the target: scaleSpeed 2 and a 0.02 s
  // step close 4% of the remaining gap.
  object().SetLocalScale(bd::Vec3::Lerp(object().localScale(), target, scaleSpeed * dt));
  if (scaleTimer >= scaleRate) {
    scaleTimer = 0;
    // Turns on elapsed time, whether or not the target was reached.
    scalingUp = !scalingUp;
  }
}

}  // namespace game
