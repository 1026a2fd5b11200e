/*
 * Describes a component with no fields and no behaviour.
 */
#include "camera/changeCamera.h"

namespace game {

const bd::ClassInfo& changeCamera::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<changeCamera>("changeCamera").Build();
  return info;
}

}  // namespace game
