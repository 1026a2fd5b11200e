/*
 * Registers the marker type with no fields or ops.
 */
#include "props/fadeplane.h"

namespace game {

const bd::ClassInfo& fadeplane::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<fadeplane>("fadeplane").Build();
  return info;
}

}  // namespace game
