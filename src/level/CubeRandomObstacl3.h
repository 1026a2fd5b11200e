#pragma once

#include "level/CubeRandomObstacl2.h"

namespace game {

/// The row of CubeRandomObstacl2 on the centre line: slots (z 9..11, 31..33, 54..56) take
/// templates 1 to 3 without repeating the first, every cube at x = 0. Never hides anything.
class CubeRandomObstacl3 : public CubeRandomObstacl2 {
  BD_COMPONENT(CubeRandomObstacl3)

 public:
  CubeRandomObstacl3() : CubeRandomObstacl2(0.0f) {}
};

}  // namespace game
