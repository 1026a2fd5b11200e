/*
 * Generates a row of randomly chosen templates and keeps it waiting for the runner. Started trims
 * the row, reads the level and generates if the level allows it; GenerateCubeObjects then draws a
 * template and a point for each slot and has cuberow::Place create the cube. PhysicsStep leaves
 * the waking to cuberow::Wake.
 */
#include "level/CubeRandomFullObs.h"

#include "level/CubeRow.h"
#include "platform/core/Random.h"
#include "platform/scene/Scene.h"
#include "progress/levelPlayer.h"

namespace game {

int CubeRandomFullObs::thelevel2 = 0;

const bd::ClassInfo& CubeRandomFullObs::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<CubeRandomFullObs>("CubeRandomFullObs")
                                        .Field("CubeEmp", &CubeRandomFullObs::CubeEmp)
                                        .Field("tmpCube", &CubeRandomFullObs::tmpCube)
                                        .Field("numberOfCube", &CubeRandomFullObs::numberOfCube)
                                        .Field("numberOfPlot", &CubeRandomFullObs::numberOfPlot)
                                        .Field("RandomOption", &CubeRandomFullObs::RandomOption)
                                        .Field("lastNumber1", &CubeRandomFullObs::lastNumber1)
                                        .Field("lastNumber11", &CubeRandomFullObs::lastNumber11)
                                        .Field("DejaUse", &CubeRandomFullObs::DejaUse)
                                        .StaticField("thelevel2", &CubeRandomFullObs::thelevel2)
                                        .Field("Stickman", &CubeRandomFullObs::Stickman)
                                        .Field("StartosCaRace", &CubeRandomFullObs::StartosCaRace)
                                        .Op("ExampleCoroutine", &CubeRandomFullObs::ExampleCoroutine)
                                        .Build();
  return info;
}

void CubeRandomFullObs::Started() {
  cuberow::TrimAtFinish(object());
  thelevel2 = levelPlayer::thelevel;
  DejaUse = 0;
  // Reads the copy made two lines above, so the order matters. At level 0 the row gets no
  // generated cubes, yet the runner is still looked up. ExampleCoroutine has no such check and
  // generates at any level.
  if (thelevel2 >= 1) GenerateCubeObjects(numberOfCube, numberOfPlot);
  if (!Stickman) Stickman = scene().FindWithTag("Player");
}

void CubeRandomFullObs::PhysicsStep() { cuberow::Wake(object(), Stickman, StartosCaRace, kWakeDistance); }

void CubeRandomFullObs::ExampleCoroutine() {
  StartRoutine("ExampleCoroutine", 1.0, [this] { GenerateCubeObjects(numberOfCube, numberOfPlot); });
}

void CubeRandomFullObs::GenerateCubeObjects(int numberOfCubes, int numberOfPlots) {
  (void)numberOfPlots;
  thelevel2 = levelPlayer::thelevel;
  for (int slot = 0; slot < numberOfCubes; ++slot) {
    // The upper bound is exclusive: six templates give 0 to 5, so the spread template can come up
    // only in a list of six or more.
    RandomOption = bd::Random::Range(0, int(CubeEmp.size()));
    const int lane = GetRandom();
    const bd::Vec3 p = GetRandomPoint(slot, lane, RandomOption);
    // Keeps the latest cube only; each slot overwrites the one before.
    tmpCube = cuberow::Place(object(), bd::At(CubeEmp, RandomOption, "CubeEmp"), p.x, p.z);
  }
}

int CubeRandomFullObs::GetRandom() { return cuberow::PickLane(lastNumber1); }

bd::Vec3 CubeRandomFullObs::GetRandomPoint(int number, int lmr, int random) {
  (void)lmr;  // every lane is the centre line here
  const float x = random == kSpreadTemplate ? bd::Random::Range(-1.95f, 2.19f) : 0.0f;
  // Slots from 2 on fall to z = 0, so a count above 2 stacks the extra cubes at the row's start.
  const float z = number == 0 ? 7.0f : (number == 1 ? 50.0f : 0.0f);
  return {x, 0, z};
}

}  // namespace game
