#pragma once

#include "platform/math/Rgba.h"
#include "platform/scene/ClassBuilder.h"

namespace game {

/// Holds a cube colour and a runner reference for the scene; it acts on neither.
class ChangeColorCube : public bd::Behaviour {
  BD_COMPONENT(ChangeColorCube)

 public:
  bd::Rgba Cube;
  bd::ObjectRef Stickman;
};

}  // namespace game
