#pragma once

#include "platform/math/Vec3.h"
#include "platform/scene/ClassBuilder.h"

namespace bd {

/// Moves its object once per physics step along a curve of step time, for kinematic bodies
/// (runners, sweepers, lifts) that need no animation clip. In the n-th physics step since the
/// mover started, t = 0.02·n (held at `until` when that is 0 or more) and the object is placed at
///
///     start + velocity·t + amplitude·sin(frequency·t + phase)      (per axis)
///
/// where `start` is the object's position when the mover started. The pose is set directly
/// (a teleport): a kinematic body on the object pushes what it overlaps at that step. It runs
/// before the other PhysicsStep() hooks, so they see the step's pose.
class StepMover : public Component {
  BD_COMPONENT(StepMover)

 public:
  static constexpr int kOrder = -50;

  void Started() override;
  void PhysicsStep() override;

  Vec3 velocity;   ///< units per second
  Vec3 amplitude;  ///< units
  Vec3 frequency;  ///< radians per second
  Vec3 phase;      ///< radians
  float until = -1;  ///< seconds; below 0 the curve never stops

  /// Physics steps taken so far.
  long long steps() const { return steps_; }
  /// The position at step time t.
  Vec3 At(double t) const;

 private:
  Vec3 start_;
  long long steps_ = 0;
};

}  // namespace bd
