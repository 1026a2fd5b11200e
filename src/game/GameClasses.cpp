/*
 * Connects the game's classes to the platform and clears what they keep between plays.
 * RegisterGameClasses passes the descriptions that the behaviours build in their own `Info()` to
 * the class registry, and hands two machine actions to a registry of their own.
 * ResetProcessCounters works on other state: static members, which outlive a scene and would carry
 * one play's level and hub into the next. The start chain of hub, save, level counter and plan
 * relies on those statics, so the reset belongs before a level starts, not in the middle of one.
 */
#include "game/GameClasses.h"
#include "platform/core/Notice.h"

#include "camera/Camera2.h"
#include "camera/FinishCamera.h"
#include "camera/FixCam.h"
#include "camera/FixCam2.h"
#include "camera/SeeThroughStack.h"
#include "camera/camera.h"
#include "camera/changeCamera.h"
#include "level/ChangeColorCube.h"
#include "level/CubeRandomFull.h"
#include "level/CubeRandomFullObs.h"
#include "level/CubeRandomObstacl1.h"
#include "level/CubeRandomObstacl2.h"
#include "level/CubeRandomObstacl3.h"
#include "level/HidePerfScript.h"
#include "level/LevelDress.h"
#include "level/LevelPlan.h"
#include "level/MultColor.h"
#include "level/PickUpStackColor.h"
#include "level/PullToNext.h"
#include "level/RandomPlat.h"
#include "level/colorChange1.h"
#include "level/colorChange2.h"
#include "level/colorChange3.h"
#include "level/colorMat.h"
#include "level/randombille.h"
#include "menu/DragHint.h"
#include "menu/MenuFade.h"
#include "menu/MenuPose.h"
#include "menu/MenuShop.h"
#include "menu/RunStartWatch.h"
#include "menu/SkinContrast.h"
#include "menu/SwitchLook.h"
#include "platform/machine/ActionRegistry.h"
#include "progress/GameStatus.h"
#include "progress/SaveSystem.h"
#include "progress/ScoreDiams.h"
#include "progress/SkinsChoose.h"
#include "progress/levelPlayer.h"
#include "props/AnimationScript.h"
#include "props/aieScript.h"
#include "props/decrease.h"
#include "props/decrease2.h"
#include "props/destroy.h"
#include "props/drag.h"
#include "props/fadeplane.h"
#include "props/floating.h"
#include "props/increase.h"
#include "props/potoMove.h"
#include "props/roll.h"
#include "props/rotation.h"
#include "props/scieRotate.h"
#include "score/Bonus2.h"
#include "score/BonusWord.h"
#include "score/ConfettiBurst.h"
#include "score/DiamsPositionVide.h"
#include "score/LevelProgress.h"
#include "score/ScoreAll.h"
#include "score/ScreenPop.h"
#include "score/bonus.h"
#include "score/diamsMove.h"
#include "run/HoleSize.h"
#include "run/MoveToHole.h"
#include "run/BreakObstacle.h"
#include "run/ObstacleSpacing.h"
#include "run/PlayerControllerStackColor.h"
#include "run/SquashPop.h"
#include "run/TouchObjectEvent2.h"
#include "run/ZoneLighter.h"
#include "run/deleteCube.h"
#include "run/move.h"
#include "run/trigger.h"

namespace game {

// An `Info()` such as LevelPlan's returns a function-local static, built on the first call and
// found at one address from then on. CheckLevelPlan recognises components by comparing that
// address, so `Info()` has to stay the single source of a class's description.
void RegisterGameClasses(bd::ClassRegistry& registry, bd::ActionRegistry& actions) {
  // Progress and economy
  registry.Add(GameStatus::Info());
  registry.Add(SaveSystem::Info());
  registry.Add(levelPlayer::Info());
  registry.Add(ScoreDiams::Info());
  registry.Add(SkinsChoose::Info());
  registry.Add(MenuShop::Info());
  registry.Add(MenuFade::Info());
  registry.Add(MenuPose::Info());
  registry.Add(DragHint::Info());
  registry.Add(RunStartWatch::Info());
  registry.Add(SkinContrast::Info());
  registry.Add(SwitchLook::Info());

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
  // The plan collects LevelBand and LevelTheme components from its own object and everything below
  // it, and LevelDress reads the chosen theme from the plan on its own object, so these four work
  // as a set.
  registry.Add(LevelPlan::Info());
  registry.Add(LevelBand::Info());
  registry.Add(LevelTheme::Info());
  registry.Add(LevelDress::Info());
  registry.Add(ShowWith::Info());
  registry.Add(RewardBar::Info());
  registry.Add(CubeRandomFull::Info());
  registry.Add(CubeRandomFullObs::Info());
  registry.Add(CubeRandomObstacl1::Info());
  registry.Add(CubeRandomObstacl2::Info());
  // Derives from CubeRandomObstacl2 and only moves the row from x = 1.8 to 0, but it is a
  // component class with its own `Info()`, so it needs its own line beside the base's.
  registry.Add(CubeRandomObstacl3::Info());

  // Score and feedback
  registry.Add(ScoreAll::Info());
  registry.Add(BonusWord::Info());
  registry.Add(Bonus2::Info());
  registry.Add(bonus::Info());
  registry.Add(diamsMove::Info());
  registry.Add(DiamsPositionVide::Info());
  registry.Add(LevelProgress::Info());
  registry.Add(ScreenPop::Info());
  registry.Add(ConfettiBurst::Info());

  // Camera rig
  registry.Add(camera::Info());
  registry.Add(Camera2::Info());
  registry.Add(FixCam::Info());
  registry.Add(FixCam2::Info());
  registry.Add(changeCamera::Info());
  registry.Add(SeeThroughStack::Info());
  registry.Add(FinishCamera::Info());

  // Props
  registry.Add(AnimationScript::Info());
  registry.Add(floating::Info());
  registry.Add(drag::Info());
  registry.Add(rotation::Info());
  registry.Add(scieRotate::Info());
  registry.Add(potoMove::Info());
  registry.Add(roll::Info());
  registry.Add(aieScript::Info());
  registry.Add(fadeplane::Info());
  registry.Add(destroy::Info());
  registry.Add(increase::Info());
  registry.Add(decrease::Info());
  registry.Add(decrease2::Info());
  // Run, stack and hole
  registry.Add(move::Info());
  registry.Add(PlayerControllerStackColor::Info());
  registry.Add(deleteCube::Info());
  registry.Add(HoleSize::Info());
  registry.Add(MoveToHole::Info());
  registry.Add(trigger::Info());
  registry.Add(SquashPop::Info());
  registry.Add(ObstacleSpacing::Info());
  registry.Add(ZoneLighter::Info());

  // Machine actions
  actions.Add(TouchObjectEvent2::Info());
  actions.Add(BreakObstacle::Info());
}

// Call it between plays only. HidePerfScript reads `thelevel` on each physics step when the runner
// carries no builder: zeroed during level 7, it would switch the reveal distance from 250 back to
// 450.
void ResetProcessCounters() {
  SaveSystem::whatIsYourLevel = 1;
  SaveSystem::unsavedLevel.reset();
  bd::Notice::Reset();
  // Stays 0 until the level counter publishes a level. LevelPlan copies it at its start, which is
  // why the plan has to start after the counter.
  levelPlayer::thelevel = 0;
  levelPlayer::thelevelPlusUn = 0;
  // Clears the pointer without destroying the object. Left set, it could still name the hub of the
  // play before.
  GameStatus::instance = nullptr;
  GameStatus::TheLevelMan = 0;
}

}  // namespace game
