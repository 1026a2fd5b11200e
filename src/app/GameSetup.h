#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/audio/AudioSystem.h"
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
/// Sound and vibration: the sounds synthesized, SDL's output and motor opened; without an output
/// device the game plays silent, with one log line. `followGameTime`: see OpenSdlAudio. Add it
/// after the machines (it plays what they asked for in the same frame).
std::unique_ptr<AudioSystem> OpenAudio(Prefs* prefs, bool followGameTime);
/// Driver commands beyond the built-in ones.
void AddGameCommands(Driver& driver);
/// One line on what a timed headless run played.
std::string Summary(Engine& engine);

}  // namespace bd
