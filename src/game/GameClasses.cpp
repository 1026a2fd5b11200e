#include "game/GameClasses.h"

#include "level/ChangeColorCube.h"
#include "level/CubeRandomFull.h"
#include "level/CubeRandomFullObs.h"
#include "level/CubeRandomObstacl1.h"
#include "level/CubeRandomObstacl2.h"
#include "level/CubeRandomObstacl3.h"
#include "level/HidePerfScript.h"
#include "level/MultColor.h"
#include "level/PickUpStackColor.h"
#include "level/RandomPlat.h"
#include "level/colorChange1.h"
#include "level/colorChange2.h"
#include "level/colorChange3.h"
#include "level/colorMat.h"
#include "level/randombille.h"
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

  // Level generation
  registry.Add(RandomPlat::Info());
  registry.Add(HidePerfScript::Info());
  registry.Add(colorMat::Info());
  registry.Add(MultColor::Info());
  registry.Add(PickUpStackColor::Info());
  registry.Add(colorChange1::Info());
  registry.Add(colorChange2::Info());
  registry.Add(colorChange3::Info());
  registry.Add(ChangeColorCube::Info());
  registry.Add(randombille::Info());
  registry.Add(CubeRandomFull::Info());
  registry.Add(CubeRandomFullObs::Info());
  registry.Add(CubeRandomObstacl1::Info());
  registry.Add(CubeRandomObstacl2::Info());
  registry.Add(CubeRandomObstacl3::Info());
}

}  // namespace game
