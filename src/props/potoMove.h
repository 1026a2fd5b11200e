#pragma once

#include "platform/scene/ClassBuilder.h"

namespace game {

/// A post that shuttles up and down in world y between -0.42 and 0.6 at 1 unit a second, from a
/// random height drawn at start. It turns at the bounds only: `activate` is true on the way up.
class potoMove : public bd::Behaviour {
  BD_COMPONENT(potoMove)

 public:
  void Started() override;
  void PhysicsStep() override;

  bool activate = true;
};

}  // namespace game
