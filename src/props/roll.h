#pragma once

#include "platform/physics/RigidBody.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ComponentRef.h"

namespace game {

/// Keeps a rolling barrel on the track: beyond x = ±2.8 it pushes its body back towards the
/// middle with a continuous force of 20 × speed. The push is added every frame the barrel is out,
/// so several frames between two physics steps add up in that step.
class roll : public bd::Behaviour {
  BD_COMPONENT(roll)

 public:
  void Started() override;
  void Frame() override;

  float speed = 2;

 private:
  bd::ComponentRef<bd::RigidBody> body;
};

}  // namespace game

