/*
 * Forwards ray casts to the engine's PhysicsSystem; without one, the result is false and `hit`
 * stays untouched.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsSystem.h"

namespace bd {

bool Physics::Raycast(Engine& engine, const Ray& ray, float length, uint32_t mask, RaycastHit& hit) {
  PhysicsSystem* p = PhysicsSystem::Of(engine);
  return p && p->Raycast(ray, length, mask, hit);
}

}  // namespace bd
