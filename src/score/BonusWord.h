#pragma once

#include "platform/math/Rgba.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ComponentRef.h"
#include "platform/text/Label.h"

namespace game {

/// A praise word on the screen: a random one of five, still for 0.45 s, then rising 4 canvas
/// units a physics step at the runner's depth and fading, until its container (the label's
/// parent) is destroyed 0.9 s after the start.
class BonusWord : public bd::Behaviour {
  BD_COMPONENT(BonusWord)

 public:
  /// The five words, drawn with equal chance.
  static constexpr const char* kWords[5] = {"Perfect!", "Nice!", "Awesome!", "Great!", "Smooth!"};

  void Created() override;
  void Started() override;
  void PhysicsStep() override;

  bd::ComponentRef<bd::Label> text;
  bd::Rgba textColor;
  float disappearTimer = 0;
  bd::ObjectRef player;
  bool updateOn = false;
};

}  // namespace game
