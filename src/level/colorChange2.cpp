/*
 * Moves the ball tags, then paints the runner and rollers. Objects already tagged "badbille" keep
 * that tag and share it with the former main-colour balls.
 */
#include "level/colorChange2.h"

#include "level/colorMat.h"
#include "platform/scene/Scene.h"

namespace game {

const bd::ClassInfo& colorChange2::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<colorChange2>("colorChange2").Build();
  return info;
}

void colorChange2::Started() {
  const colorMat& scheme = object().Get<colorMat>();
  RetagAll(scene(), "bille", "badbille");
  RetagAll(scene(), "badbille1", "bille");
  PaintSwitched(scene(), scheme.badbille1);
}

}  // namespace game
