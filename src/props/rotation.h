#pragma once

#include "platform/scene/ClassBuilder.h"

namespace game {

/// Scrolls the main texture of its own material (a conveyor's belt): the "_MainTex" offset grows
/// by speed × step time each physics step, without bound; the texture repeats. It does not turn
/// the object.
class rotation : public bd::Behaviour {
  BD_COMPONENT(rotation)

 public:
  void Started() override;
  void PhysicsStep() override;

  float speedX = 5;  ///< texture units per second
  float speedY = 2;

 private:
  float curX = 0;
  float curY = 0;
};

}  // namespace game
