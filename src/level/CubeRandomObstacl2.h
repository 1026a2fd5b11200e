#pragma once

#include <vector>

#include "platform/math/Vec3.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/TemplateRef.h"

namespace game {

/// A cube row whose slots (z 9..11, 31..33, 54..56) take templates 1 to 3 without repeating the
/// first: three slots use three different templates, a fourth repeats the second's. Every cube
/// sits at x = 1.8, right of the centre line. Never hides anything.
class CubeRandomObstacl2 : public bd::Behaviour {
  BD_COMPONENT(CubeRandomObstacl2)

 public:
  CubeRandomObstacl2() = default;
  void Started() override;

  /// Waits a second of game time, then generates numberOfCube more slots.
  void ExampleCoroutine();
  void GenerateCubeObjects(int numberOfCubes);
  /// `unused` has no effect.
  int GetRandom(int unused);
  bd::Vec3 GetRandomPoint(int number, int lmr);

  static constexpr float kLateralX = 1.8f;

  std::vector<bd::TemplateRef> CubeEmp;
  bd::ObjectRef tmpCube;
  int numberOfCube = 0;
  int RandomOption = 0;
  /// The build's first pick (0 before it).
  int lastNumber1 = 0;
  /// The last pick.
  int lastNumber2 = 0;

 protected:
  /// For a row of the same rules on another line (CubeRandomObstacl3).
  explicit CubeRandomObstacl2(float lateralX) : lateralX_(lateralX) {}

 private:
  float lateralX_ = kLateralX;
};

}  // namespace game
