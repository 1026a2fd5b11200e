#pragma once

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"

namespace bd {
class Collider;
}

namespace game {

/// Picks up every cube tagged "PickUp" the runner touches and stacks it under the runner; at the
/// level's turning points the scene's flow releases the stack (Boom), scatters it (BoomLose) or
/// kicks it forward (Propulse) with a force that grows with the bought kick level.
///
/// Starts after the status hub: the kick multiplier copies the hub's Kicklvl at start.
class PlayerControllerStackColor : public bd::Behaviour {
  BD_COMPONENT(PlayerControllerStackColor)

 public:
  void Started() override;
  void TriggerEntered(bd::Collider& other) override;

  void ChangeForce();
  void Boom();
  void Boom2(bd::ObjectRef other2);
  void BoomLose();
  void Boom2Lose(bd::ObjectRef other2);
  void Propulse();

  /// The stack root: the first cube stacked in this scene. Never cleared; reads as absent once
  /// its object is destroyed, and the next pickup starts a new root.
  bd::ObjectRef parentPickup;
  /// Where each new cube goes; the root hangs from it.
  bd::ObjectRef stackPosition;
  /// The object with the deleteCube whose list sets the kick power.
  bd::ObjectRef player;
  float ForceLvl = 0;

 private:
  static float KickMultiplier(int kickLevel);
  void Release(bd::Collider& cube);
  void Scatter(bd::Collider& cube);
};

}  // namespace game
