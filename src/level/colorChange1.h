#pragma once

#include "platform/scene/ClassBuilder.h"

namespace game {

/// Switches the runner to the first rival colour: the rival balls ("badbille") become "bille1" and
/// the main-colour balls ("bille") become "badbille2", neither of which is painted again.
/// Acts once, the first time the scene's flow enables it (after the scheme was drawn); reads the
/// colorMat on its own object.
class colorChange1 : public bd::Behaviour {
  BD_COMPONENT(colorChange1)

 public:
  void Started() override;
};

}  // namespace game
