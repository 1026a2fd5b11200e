#pragma once

#include <vector>

#include "platform/math/Vec3.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/TemplateRef.h"

namespace game {

/// A cube row of two fixed slots (z 7 and 50) on the track's centre line, any template of its
/// list; template 5 alone is spread sideways. Generates only from level 1 on; holds its children
/// (other than "colorplane" ones) hidden until the runner is within 70 units. The final segment
/// carries one that the track builder disables, so it never acts.
class CubeRandomFullObs : public bd::Behaviour {
  BD_COMPONENT(CubeRandomFullObs)

 public:
  void Started() override;
  void PhysicsStep() override;

  /// Waits a second of game time, then generates numberOfCube more slots.
  void ExampleCoroutine();
  void GenerateCubeObjects(int numberOfCubes, int numberOfPlots);
  int GetRandom();
  bd::Vec3 GetRandomPoint(int number, int lmr, int random);

  static constexpr float kWakeDistance = 70;
  /// The one template index placed off the centre line.
  static constexpr int kSpreadTemplate = 5;

  std::vector<bd::TemplateRef> CubeEmp;
  bd::ObjectRef tmpCube;
  int numberOfCube = 0;
  int numberOfPlot = 0;
  int RandomOption = 0;
  int lastNumber1 = 0;
  int lastNumber11 = 0;
  int DejaUse = 0;
  static int thelevel2;
  bd::ObjectRef Stickman;
  bool StartosCaRace = true;
};

}  // namespace game
