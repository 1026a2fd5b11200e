#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "backends/yaml/SceneRegistry.h"

namespace bd {

class Driver;
class Engine;
class TouchSink;

/// Fills `registry` with everything a scene may name: the platform's components and the game's
/// behaviours, the platform's machine actions and the game's, and the sections and load checks
/// of the machines, the feedback and the animations. Done once, before the first load.
void RegisterAllClasses(SceneRegistry& registry);
/// The frame systems the game runs with, in frame order: input (`addInputSource` may add a
/// window's event source first, feeding the touch input), canvas UI, physics, state machines.
void AddGameSystems(Engine& engine, const std::function<void(TouchSink&)>& addInputSource = {});
/// Sound and vibration: SDL's output and motor opened, the sounds synthesized on a thread of
/// their own; without an output device the game plays silent, with one log line. Without
/// `openOutput` nothing is opened and no sound is made (a headless run nobody listens to), while
/// the system still counts what is played. `followGameTime`: see OpenSdlAudio. Add it after the
/// machines (it plays what they asked for in the same frame).
std::unique_ptr<AudioSystem> OpenAudio(Prefs* prefs, bool followGameTime, bool openOutput = true);
/// Whether the environment names SDL's audio driver (SDL_AUDIODRIVER=disk to record the sound,
/// dummy, ...): a headless run then opens that output as if --audio were given.
bool AudioOutputNamed();
/// Driver commands beyond the built-in ones.
void AddGameCommands(Driver& driver);
/// One line on what a timed headless run played.
std::string Summary(Engine& engine);

}  // namespace bd
