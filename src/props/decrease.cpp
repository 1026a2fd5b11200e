/*
 * Runs one shared narrowing step from both the physics tick and the scene's op.
 */
#include "props/decrease.h"

#include "platform/scene/SceneObject.h"

namespace game {

const bd::ClassInfo& decrease::Info() {
  static const bd::ClassInfo info =
      bd::ClassBuilder<decrease>("decrease").Field("value", &decrease::value).Op("perd", &decrease::perd).Build();
  return info;
}

void decrease::PhysicsStep() { perd(); }

// With `value` 0.1, (1, 2, 1) becomes (0.9, 2, 0.9).
void decrease::perd() {
  const bd::Vec3 s = object().localScale();
  object().SetLocalScale({s.x - value, s.y, s.z - value});
}

}  // namespace game
