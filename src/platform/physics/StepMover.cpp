#include "platform/physics/StepMover.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/scene/SceneObject.h"

namespace bd {

const ClassInfo& StepMover::Info() {
  static const ClassInfo info = ClassBuilder<StepMover>("StepMover", kOrder)
                                    .Field("velocity", &StepMover::velocity)
                                    .Field("amplitude", &StepMover::amplitude)
                                    .Field("frequency", &StepMover::frequency)
                                    .Field("phase", &StepMover::phase)
                                    .Field("until", &StepMover::until)
                                    .Build();
  return info;
}

void StepMover::Started() {
  start_ = object().position();
  steps_ = 0;
}

Vec3 StepMover::At(double t) const {
  // Double precision inside, so a long run does not drift from the curve.
  auto axis = [t](float s, float v, float a, float f, float p) {
    return float(double(s) + double(v) * t + double(a) * std::sin(double(f) * t + double(p)));
  };
  return {axis(start_.x, velocity.x, amplitude.x, frequency.x, phase.x),
          axis(start_.y, velocity.y, amplitude.y, frequency.y, phase.y),
          axis(start_.z, velocity.z, amplitude.z, frequency.z, phase.z)};
}

void StepMover::PhysicsStep() {
  ++steps_;
  // t = step·n in double, so a long run does not drift (0.02 s unless the engine was told otherwise).
  double t = double(steps_) * time().physicsStepSeconds();
  if (until >= 0 && t > double(until)) t = double(until);
  object().SetPosition(At(t));
}

}  // namespace bd
