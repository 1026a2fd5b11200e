/*
 * Places the object each frame from its recorded start and a sine of game time, so rounding errors
 * do not pile up.
 */
#include "props/drag.h"

#include <cmath>

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/scene/SceneObject.h"

namespace game {

const bd::ClassInfo& drag::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<drag>("drag")
                                        .Field("delta", &drag::delta)
                                        .Field("speed", &drag::speed)
                                        .Build();
  return info;
}

void drag::Started() {
  startPos = object().position();
  speed = bd::Random::Range(1.7f, 2.8f);
}

void drag::Frame() {
  const float t = float(time().gameTime());
  // At time 1 with speed 2 and delta 1.5, x is about 1.36 past the start.
  object().SetPosition({startPos.x + delta * std::sin(t * speed), startPos.y, startPos.z});
}

}  // namespace game
