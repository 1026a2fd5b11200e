/*
 * Describes a component that only carries data: a colour and an object reference, which the scene
 * can fill in as fields.
 */
#include "level/ChangeColorCube.h"

namespace game {

const bd::ClassInfo& ChangeColorCube::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<ChangeColorCube>("ChangeColorCube")
                                        .Field("Cube", &ChangeColorCube::Cube)
                                        .Field("Stickman", &ChangeColorCube::Stickman)
                                        .Build();
  return info;
}

}  // namespace game
