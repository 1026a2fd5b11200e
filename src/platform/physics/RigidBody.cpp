#include "platform/physics/RigidBody.h"

#include "platform/physics/PhysicsSystem.h"
#include "platform/scene/Scene.h"

namespace bd {

const ClassInfo& RigidBody::Info() {
  static const ClassInfo info = ClassBuilder<RigidBody>("RigidBody")
                                    .Field("mass", &RigidBody::mass)
                                    .Field("isKinematic", &RigidBody::isKinematic)
                                    .Field("useGravity", &RigidBody::useGravity)
                                    .Field("constraints", &RigidBody::constraints)
                                    .Field("drag", &RigidBody::drag)
                                    .Field("angularDrag", &RigidBody::angularDrag)
                                    .Field("canSleep", &RigidBody::canSleep)
                                    .Build();
  return info;
}

void RigidBody::AddForce(Vec3 v, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force: pending_.force += v; break;
    case ForceMode::Impulse: pending_.impulse += v; break;
    case ForceMode::VelocityChange: pending_.velocityChange += v; break;
    case ForceMode::Acceleration: pending_.acceleration += v; break;
  }
}

void RigidBody::SetVelocity(Vec3 v) {
  velocity_ = v;
  pending_.velocitySet = true;
}

void RigidBody::SetAngularVelocity(Vec3 v) {
  angularVelocity_ = v;
  pending_.angularVelocitySet = true;
}

}  // namespace bd

namespace bd {

// The world keeps the body of each collider; it looks again only when a body comes or goes.
void RigidBody::Enabled() {
  if (PhysicsSystem* p = PhysicsSystem::Of(engine())) p->BodyChanged(object());
}

void RigidBody::Disabled() {
  if (PhysicsSystem* p = PhysicsSystem::Of(engine())) p->BodyChanged(object());
}

}  // namespace bd
