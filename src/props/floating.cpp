/*
 * Computes the height afresh each frame from the recorded start and game time, instead of adding
 * to the last height, so no drift builds up.
 */
#include "props/floating.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/scene/SceneObject.h"

namespace game {

const bd::ClassInfo& floating::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<floating>("floating")
                                        .Field("speed", &floating::speed)
                                        .Field("height", &floating::height)
                                        .Build();
  return info;
}

void floating::Started() { startPos = object().position(); }

void floating::Frame() {
  // Reading x and z now lets other movers steer them, while their changes to y are overwritten.
  const bd::Vec3 p = object().position();
  const float t = float(time().gameTime());
  object().SetPosition({p.x, startPos.y + std::sin(t * speed) * height, p.z});
}

}  // namespace game
