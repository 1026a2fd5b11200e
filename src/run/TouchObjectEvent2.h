#pragma once

#include "platform/machine/ActionBuilder.h"

namespace game {

/// A state action: while its state is active, sends the machine the event of the touch's phase
/// when a finger touches `gameObject`, and stores the finger and where the object was hit. The
/// pick ray sees only the target's own layer, so objects on other layers never block it.
class TouchObjectEvent2 : public bd::MachineAction {
  BD_ACTION(TouchObjectEvent2)

 public:
  void Reset() override;
  void Update() override;

  bd::OwnerOrObject gameObject;
  bd::FloatVar pickDistance;
  bd::IntVar fingerId;
  bd::MachineEvent touchBegan;
  bd::MachineEvent touchMoved;
  bd::MachineEvent touchStationary;
  bd::MachineEvent touchEnded;
  bd::MachineEvent touchCanceled;
  bd::IntVar storeFingerId;
  bd::VectorVar storeHitPoint;
  bd::VectorVar storeHitNormal;
};

}  // namespace game
