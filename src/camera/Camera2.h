#pragma once

#include "platform/math/Vec3.h"
#include "platform/scene/ClassBuilder.h"

namespace game {

/// The follow camera on a fixed lateral line: it eases towards a point above and behind the
/// runner, backs off in seven fixed steps as the stack grows (never more than 25), and reframes
/// the end of the track: closer and slower from z = 420, swung out to x = 9 and a yaw of -49
/// from z = 442. Every change at a threshold is made for good.
class Camera2 : public bd::Behaviour {
  BD_COMPONENT(Camera2)

 public:
  void PhysicsStep() override;

  /// One follow step of `dt` seconds (see camera::Follow).
  void Follow(float dt);

  bd::ObjectRef player;
  float followSharpness = 0.05f;
  float followSharpness2 = 0.1f;

  float cameraDistOffsetz = 10;
  float cameraDistOffsety = 4;
  float cameraDistOffsetx = 4;
  int HowManyYouHave = 0;
  float PosY = 0;
  float PosZ = 0;
  bd::Vec3 NewPos;
  bd::Vec3 rotationVector{20, -17.7f, 0};
};

}  // namespace game
