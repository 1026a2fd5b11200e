#pragma once

#include "platform/math/Vec3.h"
#include "platform/scene/ClassBuilder.h"

namespace game {

/// Bobs in world y around where it started: y = start y + sin(game time × speed) × height.
/// x and z are left as they are.
class floating : public bd::Behaviour {
  BD_COMPONENT(floating)

 public:
  void Started() override;
  void Frame() override;

  float speed = 1;     ///< radians per second of game time
  float height = 0.5f; ///< amplitude, world units

 private:
  bd::Vec3 startPos;
};

}  // namespace game
