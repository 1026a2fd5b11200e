#pragma once

#include "platform/scene/ClassBuilder.h"

namespace game {

/// Switches the runner to the second rival colour and swaps the two ball groups: the main-colour
/// balls are retagged as rivals before the second rivals take the main tag, so the groups trade
/// roles instead of merging.
/// Acts once, the first time the scene's flow enables it (after the scheme was drawn); reads the
/// colorMat on its own object.
class colorChange2 : public bd::Behaviour {
  BD_COMPONENT(colorChange2)

 public:
  void Started() override;
};

}  // namespace game
