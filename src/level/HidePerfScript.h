#pragma once

#include "platform/render/Renderer.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ComponentRef.h"

namespace game {

class RandomPlat;

/// Keeps a distant decoration's renderer hidden until the runner comes within a reveal distance
/// (450 units up to level 4, 250 from level 5), then shows it for good.
class HidePerfScript : public bd::Behaviour {
  BD_COMPONENT(HidePerfScript)

 public:
  void Started() override;
  void PhysicsStep() override;

  /// The level at which the reveal distance shrinks.
  static constexpr int kNearLevel = 5;
  static constexpr float kFarReveal = 450;
  static constexpr float kNearReveal = 250;

  /// The runner; the object tagged "Player" when the scene leaves it empty.
  bd::ObjectRef Stickman;
  bool StartosCaRace = true;
  bd::ComponentRef<bd::Renderer> rend;
  int thelevel2 = 0;
  /// The track builder on Stickman, if it carries one; else the level counter is read.
  bd::ComponentRef<RandomPlat> lp;
};

}  // namespace game
