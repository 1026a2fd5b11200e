/*
 * Retags both ball groups, then repaints only the runner and the rollers. The two retags have no
 * tag in common, so their order does not matter.
 */
#include "level/colorChange1.h"

#include "level/colorMat.h"
#include "platform/scene/Scene.h"

namespace game {

const bd::ClassInfo& colorChange1::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<colorChange1>("colorChange1").Build();
  return info;
}

void colorChange1::Started() {
  const colorMat& scheme = object().Get<colorMat>();
  RetagAll(scene(), "badbille", "bille1");
  RetagAll(scene(), "bille", "badbille2");
  PaintSwitched(scene(), scheme.badbille);
}

}  // namespace game
