#pragma once

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/ClassBuilder.h"

namespace bd {

/// The physics world's settings for the scene it is in, given once when the object is created
/// (a scene without one keeps the defaults; every load starts from them again).
///
/// `sleepAfter` is how long a dynamic body that may sleep (RigidBody::canSleep) must rest before
/// it falls asleep; 0 or less keeps every body awake. A sleeping body costs nothing until
/// something touches it or code moves or pushes it.
///
/// `pushApartDepth` is how deep two bodies may sink into each other and still be pushed apart
/// through their velocities (see PhysicsWorld::SetPushApartDepth).
///
/// `solverTolerance` lets the contact solver stop its sweeps of a step early once they change no
/// contact's velocity by more than this (see PhysicsWorld::SetSolverTolerance); `restSpeed` is
/// the speed below which a body counts as resting (its turning keeps the engine's limit).
class PhysicsSettings : public Component {
  BD_COMPONENT(PhysicsSettings)

 public:
  void Created() override;

  float sleepAfter = PhysicsWorld::kDefaultSleepAfter;
  float pushApartDepth = PhysicsWorld::kDefaultPushApartDepth;
  float solverTolerance = PhysicsWorld::kDefaultSolverTolerance;
  float restSpeed = PhysicsWorld::kDefaultRestSpeed;
};

}  // namespace bd
