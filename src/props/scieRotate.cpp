/*
 * Turns the object by a step-time share of its speed: at 30 and a 0.02 s step, 0.6 degrees.
 */
#include "props/scieRotate.h"

#include "platform/core/Time.h"
#include "platform/scene/SceneObject.h"

namespace game {

const bd::ClassInfo& scieRotate::Info() {
  static const bd::ClassInfo info =
      bd::ClassBuilder<scieRotate>("scieRotate").Field("rotationSpeed", &scieRotate::rotationSpeed).Build();
  return info;
}

void scieRotate::PhysicsStep() { object().Rotate(bd::Vec3{0, 0, -1} * rotationSpeed * time().deltaTime(), true); }

}  // namespace game
