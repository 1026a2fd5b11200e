#pragma once

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"

namespace bd {
class Machine;
}

namespace game {

/// The hole: widens and narrows on request and moves the run's speed with it, in the float
/// variable "speed" of the machine on `Speed`. A life meter, `dead`, falls with each narrowing;
/// once it is below 0.1 the hole is held at width 1.
class HoleSize : public bd::Behaviour {
  BD_COMPONENT(HoleSize)

 public:
  void Started() override;
  void PhysicsStep() override;

  void Bigger();
  void Smaller();
  void AddSpeed();
  void SubSpeed();

  /// Width step, added to or taken from the local scale x and z.
  float size = 0.1f;
  /// The object whose machine holds "speed".
  bd::ObjectRef Speed;
  float dead = 1.3f;
  float SpeedChange = 0;

 private:
  bd::Machine& SpeedMachine() const;
};

}  // namespace game
