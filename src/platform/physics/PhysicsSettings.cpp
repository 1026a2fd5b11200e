/*
 * Exposes four floats as named fields and hands them to the physics world once, on creation;
 * PhysicsSystem::SceneUnloading puts the defaults back.
 */
#include "platform/physics/PhysicsSettings.h"

#include "platform/physics/PhysicsSystem.h"

namespace bd {

const ClassInfo& PhysicsSettings::Info() {
  static const ClassInfo info =
      ClassBuilder<PhysicsSettings>("PhysicsSettings")
          .Field("sleepAfter", &PhysicsSettings::sleepAfter)
          .Field("pushApartDepth", &PhysicsSettings::pushApartDepth)
          .Field("solverTolerance", &PhysicsSettings::solverTolerance)
          .Field("restSpeed", &PhysicsSettings::restSpeed)
          .Build();
  return info;
}

void PhysicsSettings::Created() {
  // An engine without physics ignores the settings. Fields changed after this call do not reach
  // the world.
  if (PhysicsSystem* p = PhysicsSystem::Of(engine())) {
    p->world().SetSleepAfter(sleepAfter);
    p->world().SetPushApartDepth(pushApartDepth);
    p->world().SetSolverTolerance(solverTolerance);
    p->world().SetRestSpeed(restSpeed, PhysicsWorld::kDefaultRestTurn);
  }
}

}  // namespace bd
