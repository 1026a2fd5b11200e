#pragma once

#include "platform/math/Vec3.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/ObjectRef.h"

namespace game {

/// A short squash played by `Pop` (the flow calls it when a cube joins the stack): for `time`
/// seconds `target` (unset: its own object) widens by up to `widen` and flattens by up to
/// `flatten` of its scale and springs back. The squash is only drawn: every physics step starts at the rest
/// scale, so the stack's pickups and removals, which happen in the physics step and keep world
/// poses when they re-parent, never see a squashed parent. The rest scale is the target's scale as
/// the scene gives it, taken once: the runner's model is posed larger on the menu and settles back
/// while the first cubes come, and a squash begun then must spring back to the model's own size.
class SquashPop : public bd::Behaviour {
  BD_COMPONENT(SquashPop)

 public:
  void Created() override;
  void PhysicsStep() override;
  void Frame() override;
  void Pop();

  bd::ObjectRef target;
  float widen = 0.1f;
  float flatten = 0;
  float time = 0.2f;
  float playing = -1;  ///< seconds into the squash; below 0 at rest

 private:
  bd::SceneObject& Target() const { return target.WasSet() ? *target : object(); }
  bd::Vec3 rest_ = bd::Vec3::One();
};

}  // namespace game
