#include "score/DiamsPositionVide.h"

#include "platform/core/Random.h"
#include "platform/scene/SceneObject.h"

namespace game {

const bd::ClassInfo& DiamsPositionVide::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<DiamsPositionVide>("DiamsPositionVide").Build();
  return info;
}

void DiamsPositionVide::Started() {
  // x is drawn before y: the order matters to a seeded replay.
  const float x = bd::Random::Range(-2.9f, 2.9f);
  const float y = bd::Random::Range(0.5f, 1.0f);
  object().SetLocalPosition({x, y, object().localPosition().z});
}

}  // namespace game
