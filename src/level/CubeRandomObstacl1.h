#pragma once

#include <vector>

#include "platform/math/Vec3.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/TemplateRef.h"

namespace game {

/// A cube row of lane-placed cubes at z 9..11 (slot 0) and 57..59 (slot 2); slot 1 stays empty
/// and the list's last template is never drawn. Holds its children (other than "colorplane"
/// ones) hidden until the runner is within 80 units.
class CubeRandomObstacl1 : public bd::Behaviour {
  BD_COMPONENT(CubeRandomObstacl1)

 public:
  void Started() override;
  void PhysicsStep() override;

  /// Waits a second of game time, then generates numberOfCube more slots.
  void ExampleCoroutine();
  void GenerateCubeObjects(int numberOfCubes, int numberOfPlots);
  int GetRandom();
  bd::Vec3 GetRandomPoint(int number, int lmr, int random);

  static constexpr float kWakeDistance = 80;
  /// The template index always placed on the centre line.
  static constexpr int kCentredTemplate = 4;

  std::vector<bd::TemplateRef> CubeEmp;
  bd::ObjectRef tmpCube;
  int numberOfCube = 0;
  int numberOfPlot = 0;
  int RandomOption = 0;
  int lastNumber1 = 0;
  int lastNumber11 = 0;
  bd::ObjectRef Stickman;
  bool StartosCaRace = true;
};

}  // namespace game
