/*
 * Trails the player from above and behind. PhysicsStep hands the step's time to Follow, which
 * derives height and distance from the size of the player's deleteCube list and from the player's
 * z, builds NewPos from them and eases position and rotation. The z thresholds write to the
 * component's own fields, so each step starts from what earlier steps left there.
 */
#include "camera/Camera2.h"

#include "platform/core/Time.h"
#include "platform/math/Smoothing.h"
#include "platform/scene/SceneObject.h"
#include "run/deleteCube.h"

namespace game {

namespace {
// Steps of the back-off by stack measure (cubes / 4, truncated).
constexpr int kSteps[] = {3, 6, 8, 12, 15, 20, 25};
constexpr float kNearBaseDistance = 5;
constexpr float kNearFromZ = 3;
// End of the track: closer and slower from here ...
constexpr float kEndFramingZ = 420;
constexpr float kEndSharpness = 0.05f;
constexpr float kEndHeight = 4;
constexpr float kEndDistance = 6;
// ... and swung out to the side from here.
constexpr float kSwingZ = 442;
constexpr float kSwingX = 9;
constexpr bd::Vec3 kSwingRotation{20, -49, 0};
constexpr float kSmoothingRate = 30;
}  // namespace

const bd::ClassInfo& Camera2::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<Camera2>("Camera2")
                                        .Field("player", &Camera2::player)
                                        .Field("followSharpness", &Camera2::followSharpness)
                                        .Field("followSharpness2", &Camera2::followSharpness2)
                                        .Field("cameraDistOffsetz", &Camera2::cameraDistOffsetz)
                                        .Field("cameraDistOffsety", &Camera2::cameraDistOffsety)
                                        .Field("cameraDistOffsetx", &Camera2::cameraDistOffsetx)
                                        .Field("HowManyYouHave", &Camera2::HowManyYouHave)
                                        .Field("PosY", &Camera2::PosY)
                                        .Field("PosZ", &Camera2::PosZ)
                                        .Field("NewPos", &Camera2::NewPos)
                                        .Field("rotationVector", &Camera2::rotationVector)
                                        .Build();
  return info;
}

void Camera2::PhysicsStep() { Follow(time().deltaTime()); }

void Camera2::Follow(float dt) {
  PosY = cameraDistOffsety;
  PosZ = cameraDistOffsetz;  // before the change at z = 3, as in camera
  // The player has to be set and carry a deleteCube before the first step.
  const int n = int(player->Get<deleteCube>().AllCube.size());
  const bd::Vec3 p = player->position();
  if (p.z >= kNearFromZ) cameraDistOffsetz = kNearBaseDistance;

  const int q = n / 4;
  HowManyYouHave = q;
  // The steps ascend and each match overwrites the last, so the largest one reached wins: 50 cubes
  // give q = 12, and height and distance grow by 12. Under 12 cubes nothing matches and the
  // offsets taken at the top stand.
  for (int k : kSteps) {
    if (q >= k) {
      PosY = cameraDistOffsety + float(k);
      PosZ = cameraDistOffsetz + float(k);
    }
  }
  // Has to follow the loop, as it replaces the stack's back-off with fixed values.
  if (p.z >= kEndFramingZ) {
    followSharpness = kEndSharpness;
    followSharpness2 = kEndSharpness;
    PosY = kEndHeight;
    PosZ = kEndDistance;
  }
  if (p.z >= kSwingZ) {
    cameraDistOffsetx = kSwingX;
    rotationVector = kSwingRotation;
  }
  // Height is relative to the player's y. With 50 cubes at z = 100 and the default height, the
  // target is y + 16 and z = 100 - 17 = 83.
  NewPos = {cameraDistOffsetx, p.y + PosY, p.z - PosZ};

  bd::SceneObject& self = object();
  self.SetPosition(bd::Vec3::Lerp(self.position(), NewPos, bd::SmoothingFactor(followSharpness, kSmoothingRate, dt)));
  self.SetRotation(bd::Quat::Nlerp(self.rotation(), bd::Quat::FromEuler(rotationVector),
                                   bd::SmoothingFactor(followSharpness2, kSmoothingRate, dt)));
}

}  // namespace game
