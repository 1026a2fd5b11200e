#pragma once

#include "platform/machine/ActionRegistry.h"
#include "platform/scene/ClassRegistry.h"

namespace game {

/// Adds every behaviour of the game to `registry` and the game's own machine actions to `actions`.
/// A new behaviour or action gets its line here.
void RegisterGameClasses(bd::ClassRegistry& registry, bd::ActionRegistry& actions);

}  // namespace game
