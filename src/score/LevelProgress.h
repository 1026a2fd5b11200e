#pragma once

#include "platform/scene/ClassBuilder.h"

namespace game {

/// Drives the progress bar: the share of the straight-line way from the runner's start to the
/// finish covered so far. The bar stops moving once the runner's z passes the finish's z or the
/// start distance, whichever comes first, and keeps its last value.
class LevelProgress : public bd::Behaviour {
  BD_COMPONENT(LevelProgress)

 public:
  void Started() override;
  void PhysicsStep() override;

  /// Sets the bar's value; the slider clamps it to its range.
  void setProgress(float p);

  bd::ObjectRef Stickman;  ///< the runner
  bd::ObjectRef finish;    ///< the finish object at the end of the track
  bd::ObjectRef Slider;    ///< the object carrying the bar's Slider
  float maxDistance = 0;
};

}  // namespace game
