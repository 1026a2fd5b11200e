#pragma once

#include "platform/scene/ClassBuilder.h"
#include "props/decrease.h"

namespace game {

/// The same narrowing as decrease, under its own name, for a second piece the scene drives apart
/// from the first.
class decrease2 : public decrease {
  BD_COMPONENT(decrease2)
};

}  // namespace game
