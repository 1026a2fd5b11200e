#include "app/GameSetup.h"

#include <fmt/format.h>

#include <cstdlib>

#include "app/Driver.h"
#include "app/QueryCommands.h"
#include "backends/yaml/AnimationSection.h"
#include "app/InputCommands.h"
#include "app/MachineCommands.h"
#include "backends/bullet/BulletWorld.h"
#include "backends/sdl/SdlAudio.h"
#include "app/FeelCommands.h"
#include "platform/core/Log.h"
#include "backends/yaml/MachineSection.h"
#include "backends/yaml/NameCheck.h"
#include "backends/yaml/FeelCheck.h"
#include "backends/yaml/ContentCheck.h"
#include "backends/yaml/DataFileCheck.h"
#include "game/GameClasses.h"
#include "level/LevelPlan.h"
#include "platform/PlatformClasses.h"
#include "platform/input/TouchInput.h"
#include "platform/ui/NoticeSystem.h"
#include "platform/ui/UiSystem.h"
#include "platform/machine/MachineSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/scene/Engine.h"
#include "progress/levelPlayer.h"

namespace bd {

void RegisterAllClasses(SceneRegistry& registry) {
  RegisterPlatformClasses(registry.classes);
  RegisterPlatformActions(registry.actions);
  game::RegisterGameClasses(registry.classes, registry.actions);
  RegisterMachineSection(registry.sections, registry.actions);
  RegisterFeelSection(registry.sections);
  RegisterNameCheck(registry.sections, registry.classes);
  RegisterAnimationSection(registry.sections);
  // The level plan's bands and themes are components; what spans them is checked once read.
  RegisterContentCheck(registry.sections, "levelplan", game::CheckLevelPlan);
  // The files a scene may name that the game writes: each must stay inside the data folder.
  RegisterDataFileCheck(registry.sections, {{"SaveSystem", "DATA_PATH"}});
}

void AddGameSystems(Engine& engine, const std::function<void(TouchSink&)>& addInputSource) {
  // In frame order: input first, so the frame's touches are ready before anything runs.
  auto touch = std::make_unique<TouchInput>();
  // Taken before the move below; the object stays at the same address when its unique_ptr is
  // moved, so the reference remains usable.
  TouchInput& input = *touch;
  // Called before the touch input joins the engine, so a system the callback adds comes earlier in
  // frame order. An empty callback is skipped, since calling one throws.
  if (addInputSource) addInputSource(input);
  engine.AddSystem(std::move(touch));
  auto ui = std::make_unique<UiSystem>();
  input.AddListener(*ui);
  engine.AddSystem(std::move(ui));
  engine.AddSystem(std::make_unique<PhysicsSystem>(MakeBulletWorld()));
  engine.AddSystem(std::make_unique<MachineSystem>());
  engine.AddSystem(std::make_unique<NoticeSystem>());
}

std::unique_ptr<AudioSystem> OpenAudio(Prefs* prefs, bool followGameTime, bool openOutput) {
  auto bank = std::make_shared<LazySoundBank>();
  if (!openOutput) {
    // Nobody listens: no output, no motor, and the sounds are never made. The system still
    // counts what the game plays and keeps the music's state, for the driver's `audio`.
    return std::make_unique<AudioSystem>(std::move(bank), nullptr, nullptr, prefs);
  }
  auto audio = std::make_unique<AudioSystem>(bank, nullptr, OpenSdlHaptics(), prefs);
#ifdef __EMSCRIPTEN__
  // A page opens its output just after its first frame (src/app/web/WebPlay.cpp): making the
  // browser's audio context would hold up the first picture, and a phone's browser lets nothing
  // sound before the player's first touch anyway. The mixer keeps what plays until then.
  (void)followGameTime;
  return audio;
#else
  std::string error;
  std::unique_ptr<AudioDevice> device = OpenSdlAudio(audio->mixer(), followGameTime, error);
  if (device) {
    // Made while the level loads, off the frames: the first sound finds it ready.
    bank->MakeInBackground();
    audio->SetDevice(std::move(device));
  } else {
    Log::Write("audio: no output device (" + error + "); playing without sound");
  }
  return audio;
#endif
}

bool AudioOutputNamed() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver && *driver;
}

void AddGameCommands(Driver& driver) {
  AddQueryCommands(driver);
  AddInputCommands(driver);
  AddMachineCommands(driver);
  AddFeelCommands(driver);
}

std::string Summary(Engine& engine) {
  Scene& scene = engine.scene();
  return fmt::format("played level {} for {} s of game time ({} frames): {} objects in the scene",
                     game::levelPlayer::thelevel, engine.time().gameTime(), engine.time().frameCount(),
                     scene.objectCount());
}

}  // namespace bd
