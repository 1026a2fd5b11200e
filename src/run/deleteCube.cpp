#include "run/deleteCube.h"

#include "platform/scene/Scene.h"

namespace game {

const bd::ClassInfo& deleteCube::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<deleteCube>("deleteCube").Build();
  return info;
}

void deleteCube::Created() { Refresh(); }

void deleteCube::Frame() { Refresh(); }

void deleteCube::Refresh() {
  AllCube.clear();
  for (bd::SceneObject* o : scene().FindAllWithTag("Respawn")) AllCube.emplace_back(o);
}

}  // namespace game
