#pragma once

#include "platform/scene/ClassBuilder.h"

namespace game {

/// Marks a fading plane; it has no behaviour of its own.
class fadeplane : public bd::Behaviour {
  BD_COMPONENT(fadeplane)
};

}  // namespace game
