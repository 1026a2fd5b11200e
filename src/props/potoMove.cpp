#include "props/potoMove.h"

#include "platform/core/Time.h"
#include "platform/core/Random.h"
#include "platform/scene/SceneObject.h"

namespace game {

namespace {
constexpr float kLow = -0.42f;
constexpr float kHigh = 0.6f;
}  // namespace

const bd::ClassInfo& potoMove::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<potoMove>("potoMove").Field("activate", &potoMove::activate).Build();
  return info;
}

void potoMove::Started() {
  const bd::Vec3 p = object().position();
  object().SetPosition({p.x, bd::Random::Range(kLow, kHigh), p.z});
}

void potoMove::PhysicsStep() {
  // Compared in double precision with the decimal bounds: a height of exactly -0.42f lies just
  // above -0.42 and does not count as the bottom yet.
  const double y = object().position().y;
  const float step = time().deltaTime();
  if (y <= -0.42) activate = true;
  if (y >= 0.6) {
    activate = false;
    object().Translate({0, -step, 0});
  } else {
    object().Translate({0, activate ? step : -step, 0});
  }
}

}  // namespace game
