#include "level/CubeRandomObstacl3.h"

#include "level/CubeRow.h"
#include "platform/core/Random.h"
#include "platform/scene/Scene.h"

namespace game {

const bd::ClassInfo& CubeRandomObstacl3::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<CubeRandomObstacl3>("CubeRandomObstacl3")
                                        .Field("CubeEmp", &CubeRandomObstacl3::CubeEmp)
                                        .Field("tmpCube", &CubeRandomObstacl3::tmpCube)
                                        .Field("numberOfCube", &CubeRandomObstacl3::numberOfCube)
                                        .Field("RandomOption", &CubeRandomObstacl3::RandomOption)
                                        .Field("lastNumber1", &CubeRandomObstacl3::lastNumber1)
                                        .Field("lastNumber2", &CubeRandomObstacl3::lastNumber2)
                                        .Op("ExampleCoroutine", &CubeRandomObstacl3::ExampleCoroutine)
                                        .Build();
  return info;
}

void CubeRandomObstacl3::Started() { GenerateCubeObjects(numberOfCube); }

void CubeRandomObstacl3::ExampleCoroutine() {
  StartRoutine("ExampleCoroutine", 1.0, [this] { GenerateCubeObjects(numberOfCube); });
}

void CubeRandomObstacl3::GenerateCubeObjects(int numberOfCubes) {
  for (int slot = 0; slot < numberOfCubes; ++slot) {
    // Drawn and kept, though the pick alone decides the template.
    RandomOption = bd::Random::Range(0, int(CubeEmp.size()));
    const int pick = GetRandom(RandomOption);
    const bd::Vec3 p = GetRandomPoint(slot, pick);
    tmpCube = &cuberow::Place(object(), bd::At(CubeEmp, cuberow::PickedTemplate(pick), "CubeEmp"), p.x, p.z);
  }
  // A later generation (ExampleCoroutine) starts its picks afresh.
  lastNumber1 = 0;
  lastNumber2 = 0;
}

int CubeRandomObstacl3::GetRandom(int unused) {
  (void)unused;
  return cuberow::PickDistinct(lastNumber1, lastNumber2);
}

bd::Vec3 CubeRandomObstacl3::GetRandomPoint(int number, int lmr) {
  (void)lmr;
  return {kLateralX, 0, cuberow::PickedSlotZ(number)};
}

}  // namespace game
