#pragma once

#include "platform/math/Vec3.h"
#include "platform/scene/ClassBuilder.h"

namespace game {

/// A diamond that flies to a point right of, above and ahead of the main camera, facing the
/// camera and shrinking on the way, and is destroyed once it has risen to 1.4 units above the
/// camera's height. There is no time limit.
class diamsMove : public bd::Behaviour {
  BD_COMPONENT(diamsMove)

 public:
  void Started() override;
  void PhysicsStep() override;

  bd::Vec3 scaleChange;
  bd::Vec3 CamInfo;
  bd::Vec3 Target;
};

}  // namespace game
