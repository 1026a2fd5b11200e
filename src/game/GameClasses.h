#pragma once

#include "platform/machine/ActionRegistry.h"
#include "platform/scene/ClassRegistry.h"

namespace game {

/// Adds every behaviour of the game to `registry` and the game's own machine actions to `actions`.
/// A new behaviour or action gets its line here.
void RegisterGameClasses(bd::ClassRegistry& registry, bd::ActionRegistry& actions);

/// Puts back the level counters and the hub the game keeps class-wide, as a new process starts
/// them: a test or a benchmark that plays the level again in one process calls it first, so each
/// play starts from the save file as a player's first start does.
void ResetProcessCounters();

}  // namespace game
