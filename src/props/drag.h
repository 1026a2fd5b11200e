#pragma once

#include "platform/math/Vec3.h"
#include "platform/scene/ClassBuilder.h"

namespace game {

/// Sways in world x around where it started, at a random pace drawn at start; y and z stay
/// pinned to the start position whatever else moves the object.
class drag : public bd::Behaviour {
  BD_COMPONENT(drag)

 public:
  void Started() override;
  void Frame() override;

  float delta = 1.5f;  ///< amplitude, world units
  float speed = 2;     ///< radians per second; drawn in [1.7, 2.8] at start

 private:
  bd::Vec3 startPos;
};

}  // namespace game
