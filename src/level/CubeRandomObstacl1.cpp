/*
 * Generates a row of cubes spread over three lanes and keeps it waiting for the runner. For each
 * slot GenerateCubeObjects draws a template, then a lane, then a point that depends on both, and
 * cuberow::Place creates the cube. Started does this at any level, and PhysicsStep leaves the
 * waking to cuberow::Wake.
 */
#include "level/CubeRandomObstacl1.h"

#include "level/CubeRow.h"
#include "platform/core/Random.h"
#include "platform/scene/Scene.h"

namespace game {

const bd::ClassInfo& CubeRandomObstacl1::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<CubeRandomObstacl1>("CubeRandomObstacl1")
                                        .Field("CubeEmp", &CubeRandomObstacl1::CubeEmp)
                                        .Field("tmpCube", &CubeRandomObstacl1::tmpCube)
                                        .Field("numberOfCube", &CubeRandomObstacl1::numberOfCube)
                                        .Field("numberOfPlot", &CubeRandomObstacl1::numberOfPlot)
                                        .Field("RandomOption", &CubeRandomObstacl1::RandomOption)
                                        .Field("lastNumber1", &CubeRandomObstacl1::lastNumber1)
                                        .Field("lastNumber11", &CubeRandomObstacl1::lastNumber11)
                                        .Field("Stickman", &CubeRandomObstacl1::Stickman)
                                        .Field("StartosCaRace", &CubeRandomObstacl1::StartosCaRace)
                                        .Op("ExampleCoroutine", &CubeRandomObstacl1::ExampleCoroutine)
                                        .Build();
  return info;
}

void CubeRandomObstacl1::Started() {
  cuberow::TrimAtFinish(object());
  GenerateCubeObjects(numberOfCube, numberOfPlot);
  if (!Stickman) Stickman = scene().FindWithTag("Player");
}

void CubeRandomObstacl1::PhysicsStep() { cuberow::Wake(object(), Stickman, StartosCaRace, kWakeDistance); }

void CubeRandomObstacl1::ExampleCoroutine() {
  StartRoutine("ExampleCoroutine", 1.0, [this] { GenerateCubeObjects(numberOfCube, numberOfPlot); });
}

void CubeRandomObstacl1::GenerateCubeObjects(int numberOfCubes, int numberOfPlots) {
  (void)numberOfPlots;
  for (int slot = 0; slot < numberOfCubes; ++slot) {
    // The bound is exclusive and already one short: six templates give 0 to 4. The centred
    // template, index 4, therefore needs a list of at least six.
    RandomOption = bd::Random::Range(0, int(CubeEmp.size()) - 1);
    const int lane = GetRandom();
    const bd::Vec3 p = GetRandomPoint(slot, lane, RandomOption);
    // Slot 1 is a gap in the row; its draws are made all the same.
    if (slot == 1) continue;
    tmpCube = cuberow::Place(object(), bd::At(CubeEmp, RandomOption, "CubeEmp"), p.x, p.z);
  }
}

int CubeRandomObstacl1::GetRandom() { return cuberow::PickLane(lastNumber1); }

bd::Vec3 CubeRandomObstacl1::GetRandomPoint(int number, int lmr, int random) {
  float x = 0;
  // Lane 1 is the negative side, 2 the positive side and 3 the middle, each with a little scatter.
  // Another value would leave x at 0.
  if (lmr == 1) {
    x = bd::Random::Range(-1.9f, -1.7f);
  } else if (lmr == 2) {
    x = bd::Random::Range(1.7f, 1.9f);
  } else if (lmr == 3) {
    x = bd::Random::Range(-0.5f, 0.5f);
  }
  // Comes after the lane's draw, so it overrides the x just chosen.
  if (random == kCentredTemplate) x = 0;
  float z = 0;
  // A count of 3 yields two cubes, from slots 0 and 2. Slots from 3 on would be placed at z = 0.
  if (number == 0) {
    z = cuberow::WholeZ(9, 11);
  } else if (number == 2) {
    z = cuberow::WholeZ(57, 59);
  }
  return {x, 0, z};
}

}  // namespace game
