/*
 * Jitters an object's local position while shakeDuration lasts and holds it at originalPos
 * afterwards. Created settles which object that is, Enabled records its rest position and
 * PhysicsStep uses both, so the reference must be set before the other two run.
 */
#include "camera/FixCam.h"

#include "platform/core/Time.h"
#include "platform/core/Random.h"
#include "platform/scene/SceneObject.h"

namespace game {

const bd::ClassInfo& FixCam::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<FixCam>("FixCam")
                                        .Field("camTransform", &FixCam::camTransform)
                                        .Field("shakeDuration", &FixCam::shakeDuration)
                                        .Field("shakeAmount", &FixCam::shakeAmount)
                                        .Field("decreaseFactor", &FixCam::decreaseFactor)
                                        .Field("originalPos", &FixCam::originalPos)
                                        .Build();
  return info;
}

void FixCam::Created() {
  if (!camTransform) camTransform = &object();
}

void FixCam::Enabled() { originalPos = camTransform->localPosition(); }

void FixCam::PhysicsStep() {
  bd::SceneObject& target = *camTransform;
  if (shakeDuration > 0) {
    // From the rest position every time: the offsets never add up.
    target.SetLocalPosition(originalPos + bd::Random::InsideUnitSphere() * shakeAmount);
    // With a factor of 1, 0.5 s lasts about 25 steps of 0.02 s; a factor of 2 halves that. The
    // last subtraction may pass below 0, which the other branch resets.
    shakeDuration -= time().deltaTime() * decreaseFactor;
  } else {
    shakeDuration = 0;  // a negative time set from outside counts as rest
    target.SetLocalPosition(originalPos);
  }
}

}  // namespace game
