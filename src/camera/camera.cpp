#include "camera/camera.h"

#include "platform/core/Time.h"
#include "platform/math/Smoothing.h"
#include "platform/scene/SceneObject.h"
#include "run/deleteCube.h"

namespace game {

namespace {
// Steps of the back-off: from a stack measure of k (cubes / 5), height and distance grow by k.
constexpr float kSteps[] = {1, 2, 4, 6, 8, 10};
// From here on the back-off is the measure itself, without limit.
constexpr float kOpenEnded = 12;
constexpr float kLateralShare = 0.22f;
constexpr float kNearBaseDistance = 6;
constexpr float kNearFromZ = 3;
constexpr float kSmoothingRate = 30;  // sharpness is per 1/30 s
}  // namespace

const bd::ClassInfo& camera::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<camera>("camera")
                                        .Field("player", &camera::player)
                                        .Field("followSharpness", &camera::followSharpness)
                                        .Field("followSharpness2", &camera::followSharpness2)
                                        .Field("cameraDistOffsetz", &camera::cameraDistOffsetz)
                                        .Field("cameraDistOffsety", &camera::cameraDistOffsety)
                                        .Field("HowManyYouHave", &camera::HowManyYouHave)
                                        .Field("PosY", &camera::PosY)
                                        .Field("PosZ", &camera::PosZ)
                                        .Field("NewPos", &camera::NewPos)
                                        .Field("multX", &camera::multX)
                                        .Field("rotationVector", &camera::rotationVector)
                                        .Build();
  return info;
}

void camera::PhysicsStep() { Follow(time().deltaTime()); }

void camera::Follow(float dt) {
  // The offsets as they stand before this step's change at z = 3: with a small stack the new
  // base distance shows one step late.
  PosY = cameraDistOffsety;
  PosZ = cameraDistOffsetz;
  const float n = float(player->Get<deleteCube>().AllCube.size());
  const bd::Vec3 p = player->position();
  multX = kLateralShare * p.x;
  if (p.z >= kNearFromZ) cameraDistOffsetz = kNearBaseDistance;

  const float h = n / 5;
  HowManyYouHave = h;
  for (float k : kSteps) {
    if (h >= k) {
      PosY = cameraDistOffsety + k;
      PosZ = cameraDistOffsetz + k;
    }
  }
  if (h >= kOpenEnded) {
    PosY = cameraDistOffsety + h;
    PosZ = cameraDistOffsetz + h;
  }
  NewPos = {multX, PosY, p.z - PosZ};  // the height is absolute: the runner's y plays no part

  bd::SceneObject& self = object();
  self.SetPosition(bd::Vec3::Lerp(self.position(), NewPos, bd::SmoothingFactor(followSharpness, kSmoothingRate, dt)));
  self.SetRotation(bd::Quat::Nlerp(self.rotation(), bd::Quat::FromEuler(rotationVector),
                                   bd::SmoothingFactor(followSharpness2, kSmoothingRate, dt)));
}

}  // namespace game
