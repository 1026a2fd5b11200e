#include "run/HoleSize.h"

#include "platform/machine/Machine.h"
#include "platform/scene/SceneObject.h"

namespace game {

namespace {
// Several bounds are compared in double on the widened float, which matters at the edges: the
// float nearest 2.3 is below 2.3 (so it still widens) and the float nearest 1.3 is below 1.3 (so
// the first AddSpeed lifts the meter to 1.35).
constexpr double kWidestBelow = 2.3;
constexpr float kNarrowestAbove = 1.5f;
constexpr double kMeterCap = 1.3;
constexpr float kMeterStep = 0.05f;
constexpr double kMeterFloor = 0.1;
constexpr float kFastest = 14, kSlowest = 10, kSpeedStep = 0.1f;
constexpr const char* kSpeedVariable = "speed";
}  // namespace

const bd::ClassInfo& HoleSize::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<HoleSize>("HoleSize")
                                        .Field("size", &HoleSize::size)
                                        .Field("Speed", &HoleSize::Speed)
                                        .ReadOnly("dead", &HoleSize::dead)
                                        .ReadOnly("SpeedChange", &HoleSize::SpeedChange)
                                        .Op("Bigger", &HoleSize::Bigger)
                                        .Op("Smaller", &HoleSize::Smaller)
                                        .Op("AddSpeed", &HoleSize::AddSpeed)
                                        .Op("SubSpeed", &HoleSize::SubSpeed)
                                        .Build();
  return info;
}

bd::Machine& HoleSize::SpeedMachine() const { return Speed->Get<bd::Machine>(); }

void HoleSize::Started() { SpeedChange = SpeedMachine().GetFloat(kSpeedVariable); }

void HoleSize::PhysicsStep() {
  if (double(dead) < kMeterFloor) {
    const bd::Vec3 s = object().localScale();
    object().SetLocalScale({1, s.y, 1});
  }
}

void HoleSize::Bigger() {
  const bd::Vec3 s = object().localScale();
  if (double(s.x) < kWidestBelow) object().SetLocalScale({s.x + size, s.y, s.z + size});
  AddSpeed();
}

void HoleSize::AddSpeed() {
  if (double(dead) < kMeterCap) dead = dead + kMeterStep;
  if (SpeedChange < kFastest) {
    SpeedChange = SpeedChange + kSpeedStep;
    SpeedMachine().SetFloat(kSpeedVariable, SpeedChange);
  }
}

void HoleSize::Smaller() {
  const bd::Vec3 s = object().localScale();
  if (s.x > kNarrowestAbove) object().SetLocalScale({s.x - size, s.y, s.z - size});
  SubSpeed();
}

void HoleSize::SubSpeed() {
  // The meter falls without a floor; only the width reset looks at it.
  dead = dead - kMeterStep;
  if (SpeedChange > kSlowest) {
    SpeedChange = SpeedChange - kSpeedStep;
    SpeedMachine().SetFloat(kSpeedVariable, SpeedChange);
  }
}

}  // namespace game
