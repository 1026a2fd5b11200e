#pragma once

#include "platform/scene/ClassBuilder.h"

namespace game {

/// Narrows its object: x and z scale drop by `value` every physics step and on each perd. There
/// is no lower bound: left running, the scale passes 0 and the object turns inside out, so the
/// scene sets a small `value` and disables or removes the object in time.
class decrease : public bd::Behaviour {
  BD_COMPONENT(decrease)

 public:
  void PhysicsStep() override;

  /// One narrowing step at once.
  void perd();

  float value = 1;
};

}  // namespace game
