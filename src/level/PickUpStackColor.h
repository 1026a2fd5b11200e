#pragma once

#include "platform/math/Rgba.h"
#include "platform/scene/ClassBuilder.h"

namespace game {

/// A pickup that paints itself at its start. Cubes made by the row spawners come after the
/// scheme's repaint, so this is how one of them takes a colour other than its template's.
class PickUpStackColor : public bd::Behaviour {
  BD_COMPONENT(PickUpStackColor)

 public:
  void Started() override;

  int value = 0;
  bd::Rgba pickUpColor;
};

}  // namespace game
