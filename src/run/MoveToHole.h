#pragma once

#include "platform/math/Vec3.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ComponentRef.h"
#include "platform/scene/ObjectRef.h"

namespace bd {
class Collider;
class RigidBody;
}

namespace game {

/// An object the hole can swallow. It waits hidden 3 units under the track, rises when the
/// runner comes within 60 units, turns solid with gravity once surfaced, and while the hole has
/// it (HoleGetU) slides towards the hole and shrinks. Once surfaced, it goes when it falls below
/// y = -2.
class MoveToHole : public bd::Behaviour {
  BD_COMPONENT(MoveToHole)

 public:
  void Created() override;
  void Enabled() override;
  void Started() override;
  void PhysicsStep() override;
  void Frame() override;
  void Destroyed() override;

  void HoleGetU();
  void HoleGetUDown();
  void First();

  bd::ObjectRef Stickman;
  bd::ObjectRef Hole;
  bd::ComponentRef<bd::Collider> coll;
  bd::Vec3 Size;
  bool ActivateThis = true;
  bool gotoTop = false;
  bool Touched = false;
  float followSharpness = 0.08f;
  float speed = 30;
  bd::Vec3 scaleChange;
  bd::Vec3 NewPos;
  float Compare = 0;

 private:
  void Draw();
  void Rise();
  void SetChildrenActive(bool active);
  bd::RigidBody& Body() const;
};

}  // namespace game
