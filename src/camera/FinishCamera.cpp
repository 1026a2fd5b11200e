/*
 * Blends the camera from the world pose it had when enabled to a view set relative to the anchor,
 * working out each physics step's pose afresh from the elapsed time, so the jolt added on top
 * never builds up.
 */
#include "camera/FinishCamera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Time.h"
#include "platform/scene/SceneObject.h"

namespace game {

const bd::ClassInfo& FinishCamera::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<FinishCamera>("FinishCamera")
                                        .Field("anchor", &FinishCamera::anchor)
                                        .Field("offset", &FinishCamera::offset)
                                        .Field("angles", &FinishCamera::angles)
                                        .Field("seconds", &FinishCamera::seconds)
                                        .Field("punch", &FinishCamera::punch)
                                        .Field("punchSeconds", &FinishCamera::punchSeconds)
                                        .ReadOnly("elapsed", &FinishCamera::elapsed)
                                        .Build();
  return info;
}

void FinishCamera::Enabled() {
  // The glide's fixed start; enabling again takes the current pose and restarts the clock.
  fromPosition_ = object().position();
  fromRotation_ = object().rotation();
  elapsed = 0;
  if (!anchor) throw bd::PlatformError::MissingReference("anchor");  // told once; the camera stays
}

void FinishCamera::PhysicsStep() {
  if (!anchor) return;
  elapsed += time().deltaTime();
  // Zero or negative `seconds` goes straight to the end view, without dividing by zero.
  const float t = seconds > 0 ? std::clamp(elapsed / seconds, 0.0f, 1.0f) : 1;
  // Flat at both ends, so the glide starts and stops gently: t = 0.25 gives 0.0625 * 2.5 = 0.156.
  const float ease = t * t * (3 - 2 * t);
  const bd::Vec3 to = anchor->position() + offset;
  const bd::Quat turn = bd::Quat::Nlerp(fromRotation_, bd::Quat::FromEuler(angles), ease);
  // The punch: a quick jolt along the view, out and back, at the very start.
  float jolt = 0;
  // Half a sine wave: with the defaults it peaks at 0.8 units after 0.1 s.
  if (punchSeconds > 0 && elapsed < punchSeconds) jolt = punch * std::sin(std::numbers::pi_v<float> * elapsed / punchSeconds);
  object().SetRotation(turn);
  object().SetPosition(bd::Vec3::Lerp(fromPosition_, to, ease) + turn.Rotate({0, 0, 1}) * jolt);
}

}  // namespace game
