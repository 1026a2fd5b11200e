#pragma once

#include "platform/scene/ClassBuilder.h"

namespace game {

/// Keeps the level's obstacles far enough apart to react to. Once the level is built (its first
/// physics step or frame, whichever comes first: by then the track builder, the ball and obstacle
/// spawner and every cube row have placed what they place), it walks the obstacles' triggers
/// (tag "Obstacle", hidden rows included) from the start of the track on and removes every
/// obstacle whose trigger lies less than `gap` units along z after one it keeps, unless the two
/// are at least `laneGap` apart across the track (the runner fits between them). Whatever placed
/// them, by any template, the rule holds for what is left.
class ObstacleSpacing : public bd::Behaviour {
  BD_COMPONENT(ObstacleSpacing)

 public:
  void PhysicsStep() override { Space(); }
  void Frame() override { Space(); }

  /// Runs the pass now (once; later calls do nothing).
  void Space();

  float gap = 3;      ///< about 0.2 s at the top speed of 14 units a second
  float laneGap = 1;  ///< the runner's width
  int removed = 0;    ///< obstacles taken out by the pass
  bool done = false;
};

}  // namespace game
