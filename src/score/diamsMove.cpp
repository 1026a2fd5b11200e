#include "score/diamsMove.h"

#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "score/Feedback.h"

namespace game {

namespace {
// The target in world axes from the camera: right, up and ahead along the track.
constexpr bd::Vec3 kTargetOffset{2.4f, 3, 13};
// Fraction of the gap closed per second of step time (6 % at a 0.02 s step).
constexpr float kApproachRate = 3;
constexpr float kShrinkPerStep = 0.0015f;
constexpr float kVanishAboveCamera = 1.4f;
}  // namespace

const bd::ClassInfo& diamsMove::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<diamsMove>("diamsMove")
                                        .Field("scaleChange", &diamsMove::scaleChange)
                                        .Field("CamInfo", &diamsMove::CamInfo)
                                        .Field("Target", &diamsMove::Target)
                                        .Build();
  return info;
}

void diamsMove::Started() { scaleChange = {kShrinkPerStep, kShrinkPerStep, kShrinkPerStep}; }

void diamsMove::PhysicsStep() {
  FaceMainCamera(object());
  CamInfo = bd::Camera::Main(scene())->object().position();
  Target = CamInfo + kTargetOffset;
  object().SetPosition(bd::Vec3::Lerp(object().position(), Target, kApproachRate * time().deltaTime()));
  object().SetLocalScale(object().localScale() - scaleChange);
  if (object().position().y >= CamInfo.y + kVanishAboveCamera) scene().Destroy(object());
}

}  // namespace game
