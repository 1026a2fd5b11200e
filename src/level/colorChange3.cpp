/*
 * Repaints the runner's body and rollers from the scheme's main colour, leaving ball tags as
 * earlier switches set them.
 */
#include "level/colorChange3.h"

#include "level/colorMat.h"
#include "platform/scene/Scene.h"

namespace game {

const bd::ClassInfo& colorChange3::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<colorChange3>("colorChange3").Build();
  return info;
}

void colorChange3::Started() {
  const colorMat& scheme = object().Get<colorMat>();
  PaintSwitched(scene(), scheme.color);
}

}  // namespace game
