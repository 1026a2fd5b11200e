#pragma once

#include "platform/scene/ClassBuilder.h"

namespace game {

/// Switches the runner back to the main colour; no tag changes.
/// Acts once, the first time the scene's flow enables it (after the scheme was drawn); reads the
/// colorMat on its own object.
class colorChange3 : public bd::Behaviour {
  BD_COMPONENT(colorChange3)

 public:
  void Started() override;
};

}  // namespace game
