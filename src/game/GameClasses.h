#pragma once

#include "platform/scene/ClassRegistry.h"

namespace game {

/// Adds every behaviour of the game to the registry. A new behaviour gets its line here.
void RegisterGameClasses(bd::ClassRegistry& registry);

}  // namespace game
