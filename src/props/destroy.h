#pragma once

#include "platform/scene/ClassBuilder.h"

namespace game {

/// At start, removes every active object tagged "destroytransparent" (at the end of the frame).
class destroy : public bd::Behaviour {
  BD_COMPONENT(destroy)

 public:
  void Started() override;
};

}  // namespace game
