/*
 * Registers the centre-line row under its own class name, so scenes can create it and set the
 * fields inherited from CubeRandomObstacl2; the spawning code is the base's.
 */
#include "level/CubeRandomObstacl3.h"

namespace game {

const bd::ClassInfo& CubeRandomObstacl3::Info() {
  using Base = CubeRandomObstacl2;
  // Field pointers go through Base because the members are declared there.
  static const bd::ClassInfo info =
      bd::ClassBuilder<CubeRandomObstacl3>("CubeRandomObstacl3")
          .Field<std::vector<bd::TemplateRef>>("CubeEmp", &Base::CubeEmp)
          .Field<bd::ObjectRef>("tmpCube", &Base::tmpCube)
          .Field<int>("numberOfCube", &Base::numberOfCube)
          .Field<int>("RandomOption", &Base::RandomOption)
          .Field<int>("lastNumber1", &Base::lastNumber1)
          .Field<int>("lastNumber2", &Base::lastNumber2)
          .Op("ExampleCoroutine", &CubeRandomObstacl3::ExampleCoroutine)
          .Build();
  return info;
}

}  // namespace game
