#pragma once

#include <vector>

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/TemplateRef.h"

namespace game {

/// A cube row laid out by hand in its template: it generates nothing, but holds its children
/// (other than "colorplane" ones) hidden until the runner is within 60 units.
class CubeRandomFull : public bd::Behaviour {
  BD_COMPONENT(CubeRandomFull)

 public:
  void Started() override;
  void PhysicsStep() override;

  /// Waits a second of game time, then generates again (which for this row only refreshes the
  /// level copy).
  void ExampleCoroutine();
  void GenerateCubeObjects(int numberOfCubes, int numberOfPlots);

  static constexpr float kWakeDistance = 60;

  std::vector<bd::TemplateRef> CubeEmp;
  bd::ObjectRef tmpCube;
  int numberOfCube = 0;
  int numberOfPlot = 0;
  int RandomOption = 0;
  int lastNumber1 = 0;
  int lastNumber11 = 0;
  int DejaUse = 0;
  static int thelevel2;
  /// The runner; the object tagged "Player" when the scene leaves it empty.
  bd::ObjectRef Stickman;
  /// True while the row waits for the runner.
  bool StartosCaRace = true;
};

}  // namespace game
