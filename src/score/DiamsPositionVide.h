#pragma once

#include "platform/scene/ClassBuilder.h"

namespace game {

/// Scatters a diamond of the fly-in once, at start: a random local x in [-2.9, 2.9] and y in
/// [0.5, 1] within its parent; z stays.
class DiamsPositionVide : public bd::Behaviour {
  BD_COMPONENT(DiamsPositionVide)

 public:
  void Started() override;
};

}  // namespace game
