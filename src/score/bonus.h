#pragma once

#include "platform/math/Rgba.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ComponentRef.h"
#include "platform/text/Label.h"

namespace game {

/// A world label that sinks along with the hole: it appears 3 units above its spawn point, goes
/// down 0.08 units a physics step at the hole's z, fades at 3 alpha a second (gone after about
/// 0.33 s) and is destroyed 1 s after its start.
class bonus : public bd::Behaviour {
  BD_COMPONENT(bonus)

 public:
  void Created() override;
  void Started() override;
  void PhysicsStep() override;

  bd::ComponentRef<bd::Label> text;
  bd::Rgba textColor;
  float disappearTimer = 0;
  bd::ObjectRef Stickman;  ///< the hole, tagged "GameController"
};

}  // namespace game
