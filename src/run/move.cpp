#include "run/move.h"

#include "platform/core/Time.h"
#include "platform/input/TouchInput.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace game {

namespace {
// The gain is tuned on a screen 1180 pixels wide.
constexpr float kReferenceWidth = 1180;
constexpr float kGainFactor = 0.5f;
// The track is not centred on the runner's lane: 2.5 to the right, 2.6 to the left.
constexpr float kRightBound = 2.5f;
constexpr double kLeftBound = -2.6;
}  // namespace

const bd::ClassInfo& move::Info() {
  static const bd::ClassInfo info =
      bd::ClassBuilder<move>("move").ReadOnly("movementSpeed", &move::movementSpeed).Build();
  return info;
}

void move::Started() {
  // Taken once: a later change of the screen width keeps the gain of the start.
  const int width = engine().screen().width;
  movementSpeed = kReferenceWidth / float(width) * kGainFactor;
}

void move::Frame() {
  bd::SceneObject& self = object();
  const auto& touches = bd::TouchInput::Of(engine()).touches();
  if (!touches.empty() && touches[0].phase == bd::TouchPhase::Moved) {
    // The step scales with the frame's time: a slower frame rate steers further per pixel.
    const bd::Vec3 p = self.position();
    const float dx = touches[0].deltaPosition.x;
    self.SetPosition({p.x + (dx * time().frameTime()) * movementSpeed, p.y, p.z});
  }
  bd::Vec3 p = self.position();
  if (p.x > kRightBound) self.SetPosition({kRightBound, p.y, p.z});
  p = self.position();
  // Compared in double: the float nearest -2.6 lies just above -2.6 and counts as inside.
  if (double(p.x) < kLeftBound) self.SetPosition({float(kLeftBound), p.y, p.z});
}

}  // namespace game
