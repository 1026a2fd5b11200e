/*
 * Describes the collider's fields to the scene's class system and keeps the physics world in step
 * with the component's life. Going live registers the collider with the PhysicsSystem, and being
 * disabled withdraws it again. In an engine without that system both steps do nothing.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"

namespace bd {

// Built once, on the first call, and shared afterwards. Each string is the name a field is
// registered under, so it has to stay in step with whatever refers to the field by name.
const ClassInfo& Collider::Info() {
  static const ClassInfo info = ClassBuilder<Collider>("Collider")
                                    .Field("shape", &Collider::shape)
                                    .Field("size", &Collider::size)
                                    .Field("center", &Collider::center)
                                    .Field("radius", &Collider::radius)
                                    .Field("height", &Collider::height)
                                    .Field("isTrigger", &Collider::isTrigger)
                                    .Field("group", &Collider::group)
                                    .Field("mask", &Collider::mask)
                                    .Field("friction", &Collider::friction)
                                    .Field("restitution", &Collider::restitution)
                                    .Field("margin", &Collider::margin)
                                    .Build();
  return info;
}

void Collider::Enabled() {
  if (PhysicsSystem* p = PhysicsSystem::Of(engine())) p->ColliderLive(*this);
}

void Collider::Disabled() {
  if (PhysicsSystem* p = PhysicsSystem::Of(engine())) p->ColliderDead(*this);
}

// A body that exists but is not live counts as none.
RigidBody* Collider::attachedRigidBody() const {
  RigidBody* b = object().TryGet<RigidBody>();
  return b && b->IsLive() ? b : nullptr;
}

}  // namespace bd
