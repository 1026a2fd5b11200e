/*
 * Clears the tagged objects in a single sweep at start; this component does not remove ones tagged
 * later.
 */
#include "props/destroy.h"

#include "platform/scene/Scene.h"

namespace game {

const bd::ClassInfo& destroy::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<destroy>("destroy").Build();
  return info;
}

void destroy::Started() {
  for (bd::SceneObject* o : scene().FindAllWithTag("destroytransparent")) scene().Destroy(*o);
}

}  // namespace game
