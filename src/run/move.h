#pragma once

#include "platform/scene/ClassBuilder.h"

namespace game {

/// Sideways steering of the runner: horizontal drags of the first finger move it along x, and
/// two fixed bounds keep it on the track. Forward travel comes from the scene's flow.
class move : public bd::Behaviour {
  BD_COMPONENT(move)

 public:
  void Started() override;
  void Frame() override;

  /// World units of sideways travel per pixel of drag per second of frame time.
  float movementSpeed = 0;
};

}  // namespace game
