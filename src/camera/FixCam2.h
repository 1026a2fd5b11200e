#pragma once

#include "platform/scene/ClassBuilder.h"

namespace game {

/// Widens the main camera's field of view by 0.25 degrees a frame up to 34 (a wider one is set
/// to 34 at once) and pins its own object's height to 4. Per frame, not per second: the widening
/// speed follows the frame rate.
class FixCam2 : public bd::Behaviour {
  BD_COMPONENT(FixCam2)

 public:
  void Frame() override;

 private:
  float minZoomFOV = 34;  ///< the upper limit, degrees
  float zoomSpeed = 2;    ///< × 0.125 degrees a frame
};

}  // namespace game
