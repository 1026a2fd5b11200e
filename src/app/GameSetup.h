#pragma once

#include <functional>
#include <string>

#include "platform/scene/ClassRegistry.h"

namespace bd {

class Driver;
class Engine;
class TouchSink;

/// Every class a scene may name: the platform's parts and the game's behaviours.
void RegisterAllClasses(ClassRegistry& registry);
/// The frame systems the game runs with, in frame order: input (`addInputSource` may add a
/// window's event source first, feeding the touch input), canvas UI, physics, state machines.
void AddGameSystems(Engine& engine, const std::function<void(TouchSink&)>& addInputSource = {});
/// Driver commands beyond the built-in ones.
void AddGameCommands(Driver& driver);
/// One line on what a timed headless run played.
std::string Summary(Engine& engine);

}  // namespace bd
