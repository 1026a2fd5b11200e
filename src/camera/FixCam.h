#pragma once

#include "platform/math/Vec3.h"
#include "platform/scene/ClassBuilder.h"

namespace game {

/// Shakes an object in its parent's space while `shakeDuration` is above 0 (0.5 s from the
/// start, and again whenever the scene sets it): each step puts it at a random point within
/// `shakeAmount` of its rest position. At rest it is pinned there every step, so any other motion
/// of the shaken object has to come from its parent.
class FixCam : public bd::Behaviour {
  BD_COMPONENT(FixCam)

 public:
  void Created() override;
  /// Takes the rest position anew; does not restart a shake.
  void Enabled() override;
  void PhysicsStep() override;

  bd::ObjectRef camTransform;  ///< the shaken object; its own object when unset
  float shakeDuration = 0.5f;  ///< seconds of shake left
  float shakeAmount = 0.2f;    ///< radius of the offset, world units
  float decreaseFactor = 1;    ///< seconds of shake used up per second
  bd::Vec3 originalPos;
};

}  // namespace game
