#pragma once

#include "platform/scene/ClassBuilder.h"

namespace game {

/// Widens its object each time it is enabled: x and z scale grow by `value` while x is below
/// 2.85.
class increase : public bd::Behaviour {
  BD_COMPONENT(increase)

 public:
  void Enabled() override;

  float value = 1;
};

}  // namespace game
