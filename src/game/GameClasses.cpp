#include "game/GameClasses.h"

#include "progress/GameStatus.h"
#include "progress/SaveSystem.h"
#include "progress/ScoreDiams.h"
#include "progress/SkinsChoose.h"
#include "progress/levelPlayer.h"

namespace game {

void RegisterGameClasses(bd::ClassRegistry& registry) {
  // Progress and economy
  registry.Add(GameStatus::Info());
  registry.Add(SaveSystem::Info());
  registry.Add(levelPlayer::Info());
  registry.Add(ScoreDiams::Info());
  registry.Add(SkinsChoose::Info());
}

}  // namespace game
