#pragma once

#include <string>

#include "platform/scene/ClassRegistry.h"

namespace bd {

class Driver;
class Engine;

/// Every class a scene may name: the platform's parts and the game's behaviours.
void RegisterAllClasses(ClassRegistry& registry);
/// The frame systems the game runs with (input, physics, machines, ...).
void AddGameSystems(Engine& engine);
/// Driver commands beyond the built-in ones.
void AddGameCommands(Driver& driver);
/// One line on what a timed headless run played.
std::string Summary(Engine& engine);

}  // namespace bd
