#include "game/GameClasses.h"

#include "platform/machine/MachineAction.h"
#include "progress/GameStatus.h"
#include "progress/SaveSystem.h"
#include "progress/ScoreDiams.h"
#include "progress/SkinsChoose.h"
#include "progress/levelPlayer.h"
#include "run/HoleSize.h"
#include "run/MoveToHole.h"
#include "run/PlayerControllerStackColor.h"
#include "run/TouchObjectEvent2.h"
#include "run/deleteCube.h"
#include "run/move.h"
#include "run/trigger.h"

namespace game {

void RegisterGameClasses(bd::ClassRegistry& registry) {
  // Progress and economy
  registry.Add(GameStatus::Info());
  registry.Add(SaveSystem::Info());
  registry.Add(levelPlayer::Info());
  registry.Add(ScoreDiams::Info());
  registry.Add(SkinsChoose::Info());

  // Run, stack and hole
  registry.Add(move::Info());
  registry.Add(PlayerControllerStackColor::Info());
  registry.Add(deleteCube::Info());
  registry.Add(HoleSize::Info());
  registry.Add(MoveToHole::Info());
  registry.Add(trigger::Info());
  bd::ActionRegistry::Global().Add(TouchObjectEvent2::Info());
}

}  // namespace game
