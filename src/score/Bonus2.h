#pragma once

#include "platform/math/Rgba.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ComponentRef.h"
#include "platform/text/Label.h"

namespace game {

/// A world label that rises 0.09 units a physics step, keeps facing the camera and fades at 0.5
/// alpha a second; it is destroyed 1 s after its start (at about half alpha).
class Bonus2 : public bd::Behaviour {
  BD_COMPONENT(Bonus2)

 public:
  void Created() override;
  void Started() override;
  void PhysicsStep() override;

  bd::ComponentRef<bd::Label> text;
  bd::Rgba textColor;
  float disappearTimer = 0;
};

}  // namespace game
