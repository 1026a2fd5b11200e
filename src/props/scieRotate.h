#pragma once

#include "platform/scene/ClassBuilder.h"

namespace game {

/// Spins a saw about its local z axis, clockwise seen from the front.
class scieRotate : public bd::Behaviour {
  BD_COMPONENT(scieRotate)

 public:
  void PhysicsStep() override;

  float rotationSpeed = 30;  ///< degrees per second
};

}  // namespace game
