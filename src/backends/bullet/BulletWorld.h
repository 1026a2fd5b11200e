#pragma once

#include <memory>

#include "platform/physics/PhysicsWorld.h"

namespace bd {

/// The physics world on Bullet (single precision). The only code that includes Bullet headers.
std::unique_ptr<PhysicsWorld> MakeBulletWorld();

}  // namespace bd
