#include "app/GameSetup.h"

#include <fmt/format.h>

#include "app/Driver.h"
#include "app/InspectCommands.h"
#include "backends/yaml/AnimationSection.h"
#include "game/GameClasses.h"
#include "platform/scene/Engine.h"
#include "progress/levelPlayer.h"

namespace bd {

void RegisterAllClasses(ClassRegistry& registry) {
  RegisterPlatformClasses(registry);
  game::RegisterGameClasses(registry);
  RegisterAnimationSection();
}

void AddGameSystems(Engine& engine) { (void)engine; }

void AddGameCommands(Driver& driver) { AddInspectCommands(driver); }

std::string Summary(Engine& engine) {
  Scene& scene = engine.scene();
  return fmt::format("played level {} for {} s of game time ({} frames): {} objects in the scene",
                     game::levelPlayer::thelevel, engine.time().gameTime(), engine.time().frameCount(),
                     scene.objectCount());
}

}  // namespace bd
