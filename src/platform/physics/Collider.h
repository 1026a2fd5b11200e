#pragma once

#include <cstdint>
#include <string>

#include "platform/math/Vec3.h"
#include "platform/scene/ClassBuilder.h"

namespace bd {

class RigidBody;

/// A collision shape on its object: a box, a sphere or a capsule (along the object's y), scaled
/// with the object. A disabled collider (or one on an inactive object) leaves the world.
///
/// With a RigidBody on the same object the collider is that body's shape; without one it is
/// static, and moving its object moves it at the next step. `group`, `mask`, `friction`,
/// `restitution` and `margin` are read at every step, like the shape. A trigger reports contacts
/// (Component::TriggerEntered on both objects) and pushes nothing.
class Collider : public Component {
  BD_COMPONENT(Collider)

 public:
  void Enabled() override;
  void Disabled() override;

  /// The body on the same object, or nullptr.
  RigidBody* attachedRigidBody() const;
  /// The object a hit on this collider belongs to: the body's object, which is this one.
  SceneObject& bodyObject() const { return object(); }

  /// Unique across the process for each time the collider joins the world, so a re-enabled
  /// collider counts as a new contact.
  uint64_t worldId() const { return worldId_; }

  std::string shape = "box";  ///< box, sphere or capsule
  Vec3 size = Vec3::One();    ///< box: edge lengths before the object's scale
  Vec3 center;                ///< offset of the shape in the object's own space
  float radius = 0.5f;        ///< sphere and capsule
  float height = 2;           ///< capsule: whole length along y, caps included
  bool isTrigger = false;
  /// Collision filtering: two colliders meet only when each one's group is in the other's mask.
  /// Groups and masks are bit sets; the default (group 1, every bit in the mask) meets everything.
  int group = 1;
  int mask = -1;
  /// Surface: Bullet multiplies the two frictions of a contact and the two restitutions.
  float friction = 0.6f;
  float restitution = 0;
  /// The shape's collision margin; below 0, automatic: boxes keep it below a tenth of their
  /// smallest half size (at most 0.04, inside the box), spheres and capsules use their radius.
  float margin = -1;

  /// Opaque slot of the physics backend.
  void* backendData = nullptr;

 private:
  friend class PhysicsSystem;
  uint64_t worldId_ = 0;
};

}  // namespace bd
