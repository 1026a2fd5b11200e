#pragma once

#include "platform/scene/ClassBuilder.h"

namespace game {

/// A marker the scene may carry on camera objects; it does nothing.
class changeCamera : public bd::Behaviour {
  BD_COMPONENT(changeCamera)
};

}  // namespace game
