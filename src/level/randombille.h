#pragma once

#include <string>
#include <vector>

#include "platform/math/Vec3.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/TemplateRef.h"

namespace game {

/// Fills the four platform groups with balls and obstacles once, at the scene's start. Balls go
/// in twenty fixed bands along +z (five per group), each in a lane other than the ball before's;
/// obstacles in nineteen fixed slots (four always empty), the kinds allowed depending on the level.
/// The helpers below are this spawner's own steps; the scene's flow calls only DestroyThisShit.
class randombille : public bd::Behaviour {
  BD_COMPONENT(randombille)

 public:
  void Started() override;

  /// Destroys every active object tagged "BonusColor".
  void DestroyThisShit();

  void GenerateObjects();
  /// Places `amount` balls, then walks `amountobstacle` obstacle slots.
  void GenerateObject(int amount, int amountobstacle);
  /// The next ball lane, 1 to 3, never the previous ball's.
  int GetRandom();
  /// Ball slot `number` in lane `lmr`: (x from the lane, -0.05, whole-number z within the slot).
  bd::Vec3 GetRandomPoint(int number, int lmr);
  /// The next obstacle kind, 1 to 4, never the previous slot's; logs the level.
  int GetRandomobstacle();
  /// Obstacle slot `number`: x = 0 in lane 3, else -1.7 or +1.7; y 0.64; z fixed by the slot.
  bd::Vec3 GetRandomPointObstacle(int number, int lmr);

  static constexpr int kBallSlots = 20;
  static constexpr int kObstacleSlots = 19;
  /// From this level on kind 2 is placed and kind 4 (an empty slot) is never drawn.
  static constexpr int kAllObstaclesLevel = 10;

  std::vector<bd::TemplateRef> SpawnObjects;
  std::vector<bd::TemplateRef> obstacleObjects;
  int RandomOption = 0;
  bd::ObjectRef bille1, bille2, bille3, bille4;
  bd::TemplateRef obstacle;
  bd::TemplateRef obstacleFull;
  int lastNumber = 0;
  int lastNumber1 = 0;
  int numberOfBilles = 0;
  int numberOfobstacles = 0;
  std::vector<int> rand = {1, 2, 3};
  /// The level as the last build saw it; one per process, kept across scene loads.
  static int thelevel2;
  std::string a;

 private:
  /// The group a ball (or obstacle) slot belongs to; nullptr past the layout.
  bd::SceneObject* BallGroup(int slot) const;
  bd::SceneObject* ObstacleGroup(int slot) const;
  void LogLevel();
};

}  // namespace game
