#include "run/deleteCube.h"

#include "platform/scene/Scene.h"

namespace game {

namespace {
constexpr float kDrop = 0.25f;
const bd::Vec3 kEffectOffset{0, 0, 1};
}  // namespace

const bd::ClassInfo& deleteCube::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<deleteCube>("deleteCube")
                                        .ReadOnly("AllCube", &deleteCube::AllCube)
                                        .Field("Particle", &deleteCube::Particle)
                                        .Op("Deletethis", &deleteCube::Deletethis)
                                        .Build();
  return info;
}

void deleteCube::Created() { Refresh(); }

void deleteCube::Frame() { Refresh(); }

void deleteCube::Refresh() {
  AllCube.clear();
  for (bd::SceneObject* o : scene().FindAllWithTag("Respawn")) AllCube.emplace_back(o);
}

void deleteCube::Deletethis() {
  // The list of the last refresh: the root first, the newest cube last. A cube destroyed since
  // (the previous hit's, at the end of its frame, when two hits come a frame apart) has left the
  // stack: without this the second hit raised a missing reference and cost no cube.
  std::erase_if(AllCube, [](const bd::ObjectRef& cube) { return !cube; });
  if (AllCube.empty()) return;
  bd::SceneObject& first = *AllCube.front();
  bd::SceneObject& last = *AllCube.back();
  bd::SceneObject& effect = scene().Instantiate(Particle);
  effect.SetPosition(first.position() + kEffectOffset);
  effect.SetRotation(first.rotation());
  // Still listed until the end of the frame.
  scene().Destroy(last);
  // Undoes the lift of a unit cube's pickup; the root carries every other cube down with it.
  const bd::Vec3 p = first.position();
  first.SetPosition({p.x, p.y - kDrop, p.z});
}

}  // namespace game
