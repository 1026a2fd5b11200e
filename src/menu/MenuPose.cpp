#include "menu/MenuPose.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Quat.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace game {

namespace {
// How far forward the runner must be before the run counts as started.
constexpr float kStartDistance = 0.01f;
}  // namespace

const bd::ClassInfo& MenuPose::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<MenuPose>("MenuPose")
                                        .Field("runner", &MenuPose::runner)
                                        .Field("scale", &MenuPose::scale)
                                        .Field("spin", &MenuPose::spin)
                                        .Field("tilt", &MenuPose::tilt)
                                        .Field("forward", &MenuPose::forward)
                                        .Field("settleSeconds", &MenuPose::settleSeconds)
                                        .Build();
  return info;
}

void MenuPose::Started() {
  startZ_ = runner.Get() ? runner->position().z : 0;
  yaw_ = 0;
  settled_ = -1;
  Pose(scale, yaw_, tilt, forward);
}

void MenuPose::Frame() {
  const float dt = time().deltaTime();
  if (settled_ < 0) {
    const bool started = runner.Get() && runner->position().z > startZ_ + kStartDistance;
    if (!started) {
      yaw_ = std::fmod(yaw_ + spin * dt, 360.0f);
      Pose(scale, yaw_, tilt, forward);
      return;
    }
    // Turn back the short way round to face the track.
    settleYaw_ = yaw_ > 180 ? yaw_ - 360 : yaw_;
    settleFrom_ = scale;
    settleTilt_ = tilt;
    settleForward_ = forward;
    settled_ = 0;
  }
  settled_ += dt;
  const float t = settleSeconds > 0 ? std::min(1.0f, settled_ / settleSeconds) : 1.0f;
  const float ease = 1 - (1 - t) * (1 - t);
  Pose(settleFrom_ + (1 - settleFrom_) * ease, settleYaw_ * (1 - ease), settleTilt_ * (1 - ease),
       settleForward_ * (1 - ease));
  if (t >= 1) SetEnabled(false);
}

void MenuPose::Pose(float size, float yaw, float lean, float ahead) {
  const bd::Vec3 at = object().localPosition();
  object().SetLocalPosition({at.x, at.y, ahead});
  object().SetLocalScale({size, size, size});
  // Turn about the model's own axis, then lean that axis back (toward -z, where the camera is).
  object().SetLocalRotation(bd::Quat::AngleAxis(lean, {1, 0, 0}) * bd::Quat::AngleAxis(yaw, {0, 1, 0}));
}

}  // namespace game
