#pragma once

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"

namespace game {

/// The camera's part in the kick, on the main camera and off until the flow enables it at the
/// impact: a punch (the camera jolts `punch` units along its view and back within
/// `punchSeconds`), then a glide over `seconds` from where the run left the camera to the view of
/// the whole run-out: `offset` from `anchor` (the finish), turned by `angles` (Euler degrees,
/// world). From there the run-out fills the lower part of the screen and its far end stays below
/// the finish's banners, so "LEVEL PASSED" and the multiplier never cover a zone's label.
/// The pose is set in world space every physics step, so the rig should stand still meanwhile.
class FinishCamera : public bd::Behaviour {
  BD_COMPONENT(FinishCamera)

 public:
  void Enabled() override;
  void PhysicsStep() override;

  bd::ObjectRef anchor;
  bd::Vec3 offset{0, 27, 15};
  bd::Vec3 angles{50, 0, 0};
  float seconds = 1.4f;
  float punch = 0.8f;
  float punchSeconds = 0.2f;
  float elapsed = 0;  ///< seconds since the impact

 private:
  bd::Vec3 fromPosition_;
  bd::Quat fromRotation_;
};

}  // namespace game
