/*
 * Generates a row in which one pick per slot decides the template. Started trims the row and
 * generates at once; ExampleCoroutine does the same generation again after a second. The slot
 * number gives the z, while x is the same for the whole row.
 */
#include "level/CubeRandomObstacl2.h"

#include "level/CubeRow.h"
#include "platform/core/Random.h"
#include "platform/scene/Scene.h"

namespace game {

const bd::ClassInfo& CubeRandomObstacl2::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<CubeRandomObstacl2>("CubeRandomObstacl2")
                                        .Field("CubeEmp", &CubeRandomObstacl2::CubeEmp)
                                        .Field("tmpCube", &CubeRandomObstacl2::tmpCube)
                                        .Field("numberOfCube", &CubeRandomObstacl2::numberOfCube)
                                        .Field("RandomOption", &CubeRandomObstacl2::RandomOption)
                                        .Field("lastNumber1", &CubeRandomObstacl2::lastNumber1)
                                        .Field("lastNumber2", &CubeRandomObstacl2::lastNumber2)
                                        .Op("ExampleCoroutine", &CubeRandomObstacl2::ExampleCoroutine)
                                        .Build();
  return info;
}

void CubeRandomObstacl2::Started() {
  cuberow::TrimAtFinish(object());
  GenerateCubeObjects(numberOfCube);
}

void CubeRandomObstacl2::ExampleCoroutine() {
  StartRoutine("ExampleCoroutine", 1.0, [this] { GenerateCubeObjects(numberOfCube); });
}

void CubeRandomObstacl2::GenerateCubeObjects(int numberOfCubes) {
  for (int slot = 0; slot < numberOfCubes; ++slot) {
    // Drawn and kept, though the pick alone decides the template.
    RandomOption = bd::Random::Range(0, int(CubeEmp.size()));
    // The argument has no effect: GetRandom works from the two remembered numbers alone.
    const int pick = GetRandom(RandomOption);
    const bd::Vec3 p = GetRandomPoint(slot, pick);
    tmpCube = cuberow::Place(object(), bd::At(CubeEmp, cuberow::PickedTemplate(pick), "CubeEmp"), p.x, p.z);
  }
  // A later generation (ExampleCoroutine) starts its picks afresh.
  lastNumber1 = 0;
  // Both numbers are cleared after the loop, not inside it, because they carry the earlier picks
  // from slot to slot.
  lastNumber2 = 0;
}

int CubeRandomObstacl2::GetRandom(int unused) {
  (void)unused;
  return cuberow::PickDistinct(lastNumber1, lastNumber2);
}

bd::Vec3 CubeRandomObstacl2::GetRandomPoint(int number, int lmr) {
  (void)lmr;
  // The pick does not move the cube sideways; every slot shares lateralX_.
  return {lateralX_, 0, cuberow::PickedSlotZ(number)};
}

}  // namespace game
