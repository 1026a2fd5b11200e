/*
 * Drives a cube row that needs no cubes generated. Started trims the row through cuberow, copies
 * the current level and looks up the runner; after that PhysicsStep leaves the waiting and waking
 * to cuberow::Wake. GenerateCubeObjects takes the same arguments as in the generating rows but
 * ignores them.
 */
#include "level/CubeRandomFull.h"

#include "level/CubeRow.h"
#include "platform/scene/Scene.h"
#include "progress/levelPlayer.h"

namespace game {

// One copy shared by all rows of this class; whichever row generates last has written it.
int CubeRandomFull::thelevel2 = 0;

const bd::ClassInfo& CubeRandomFull::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<CubeRandomFull>("CubeRandomFull")
                                        .Field("CubeEmp", &CubeRandomFull::CubeEmp)
                                        .Field("tmpCube", &CubeRandomFull::tmpCube)
                                        .Field("numberOfCube", &CubeRandomFull::numberOfCube)
                                        .Field("numberOfPlot", &CubeRandomFull::numberOfPlot)
                                        .Field("RandomOption", &CubeRandomFull::RandomOption)
                                        .Field("lastNumber1", &CubeRandomFull::lastNumber1)
                                        .Field("lastNumber11", &CubeRandomFull::lastNumber11)
                                        .Field("DejaUse", &CubeRandomFull::DejaUse)
                                        .StaticField("thelevel2", &CubeRandomFull::thelevel2)
                                        .Field("Stickman", &CubeRandomFull::Stickman)
                                        .Field("StartosCaRace", &CubeRandomFull::StartosCaRace)
                                        .Op("ExampleCoroutine", &CubeRandomFull::ExampleCoroutine)
                                        .Build();
  return info;
}

void CubeRandomFull::Started() {
  cuberow::TrimAtFinish(object());
  GenerateCubeObjects(numberOfCube, numberOfPlot);
  DejaUse = 0;
  // A runner set in the scene is kept. The search happens once, here, and PhysicsStep does not
  // repeat it.
  if (!Stickman) Stickman = scene().FindWithTag("Player");
}

void CubeRandomFull::PhysicsStep() { cuberow::Wake(object(), Stickman, StartosCaRace, kWakeDistance); }

void CubeRandomFull::ExampleCoroutine() {
  // The counts are read when the routine fires, not when it is started, so a change made during
  // the wait counts.
  StartRoutine("ExampleCoroutine", 1.0, [this] { GenerateCubeObjects(numberOfCube, numberOfPlot); });
}

void CubeRandomFull::GenerateCubeObjects(int numberOfCubes, int numberOfPlots) {
  (void)numberOfCubes;
  (void)numberOfPlots;
  thelevel2 = levelPlayer::thelevel;
}

}  // namespace game
