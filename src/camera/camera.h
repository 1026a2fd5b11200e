#pragma once

#include "platform/math/Vec3.h"
#include "platform/scene/ClassBuilder.h"

namespace game {

/// The follow camera that also follows the runner sideways: it eases towards a point behind the
/// runner at an absolute height and backs off without limit as the stack grows (n / 5 once the
/// stack has 60 cubes). The base distance drops from 10 to 6 for good once the runner's z
/// reaches 3.
class camera : public bd::Behaviour {
  BD_COMPONENT(camera)

 public:
  void PhysicsStep() override;

  /// One follow step of `dt` seconds. The engine's steps are 0.02 s; the approach per second
  /// is the same at any step length.
  void Follow(float dt);

  bd::ObjectRef player;  ///< the runner; its deleteCube supplies the stack list
  float followSharpness = 0.1f;   ///< share of the position gap closed per 1/30 s
  float followSharpness2 = 0.1f;  ///< share of the rotation gap closed per 1/30 s

  float cameraDistOffsetz = 10;
  float cameraDistOffsety = 7;
  float HowManyYouHave = 0;
  float PosY = 0;
  float PosZ = 0;
  bd::Vec3 NewPos;
  float multX = 0;
  bd::Vec3 rotationVector{25, 0, 0};
};

}  // namespace game
