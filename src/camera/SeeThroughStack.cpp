#include "camera/SeeThroughStack.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/math/Mat4.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace game {

namespace {
// Sightlines every half unit along the track, and at the hole's edges and centre across it: a
// cube is one unit across, so none slips between two of them.
constexpr float kSpacing = 0.5f;
}  // namespace

const bd::ClassInfo& SeeThroughStack::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<SeeThroughStack>("SeeThroughStack")
                                        .Field("hole", &SeeThroughStack::hole)
                                        .Field("tag", &SeeThroughStack::tag)
                                        .Field("ahead", &SeeThroughStack::ahead)
                                        .Field("opacity", &SeeThroughStack::opacity)
                                        .Field("fadeTime", &SeeThroughStack::fadeTime)
                                        .Build();
  return info;
}

namespace {
/// Whether the segment from `a` to `b` passes through the box from (-0.5, -0.5, -0.5) to
/// (0.5, 0.5, 0.5).
bool CrossesUnitBox(bd::Vec3 a, bd::Vec3 b) {
  const bd::Vec3 d = b - a;
  float in = 0, out = 1;  // the part of the segment inside every slab so far
  const float from[3] = {a.x, a.y, a.z};
  const float along[3] = {d.x, d.y, d.z};
  for (int i = 0; i < 3; ++i) {
    if (std::abs(along[i]) < 1e-7f) {
      if (std::abs(from[i]) > 0.5f) return false;
      continue;
    }
    float t0 = (-0.5f - from[i]) / along[i];
    float t1 = (0.5f - from[i]) / along[i];
    if (t0 > t1) std::swap(t0, t1);
    in = std::max(in, t0);
    out = std::min(out, t1);
    if (in > out) return false;
  }
  return true;
}
}  // namespace

bool SeeThroughStack::Crosses(const bd::Mat4& toWorld, bd::Vec3 eye, bd::Vec3 target) {
  const bd::Mat4 toLocal = toWorld.AffineInverse();
  return CrossesUnitBox(toLocal.TransformPoint(eye), toLocal.TransformPoint(target));
}

SeeThroughStack::Sight SeeThroughStack::Sightlines(bd::Vec3 eye) const {
  const bd::SceneObject& h = *hole;
  const bd::Vec3 c = h.position();
  const float r = 0.5f * std::abs(h.lossyScale().x);
  const float reach = r + std::max(ahead, 0.0f);
  Sight sight{eye, {}, {}};
  const int steps = int(std::ceil((r + reach) / kSpacing));
  for (int i = 0; i <= steps; ++i) {
    const float z = c.z - r + (r + reach) * float(i) / float(std::max(steps, 1));
    for (const float x : {-r, 0.0f, r}) sight.targets.push_back({c.x + x, c.y, z});
  }
  // The sightlines fill the wedge from the eye to that stretch: four sides through the eye and
  // the stretch's edges, and the track under it. A mesh wholly outside one of them is clear.
  const bd::Vec3 corner[4] = {{c.x - r, c.y, c.z - r}, {c.x + r, c.y, c.z - r}, {c.x + r, c.y, c.z + reach},
                              {c.x - r, c.y, c.z + reach}};
  const bd::Vec3 inside = (eye + (corner[0] + corner[2]) * 0.5f * 4) * 0.2f;
  const auto add = [&](bd::Vec3 at, bd::Vec3 normal) {
    sight.sides.push_back({at, normal.Dot(inside - at) < 0 ? normal * -1 : normal});
  };
  for (int i = 0; i < 4; ++i) {
    const bd::Vec3 p = corner[i], q = corner[(i + 1) % 4];
    add(p, (q - p).Cross(eye - p));
  }
  add(corner[0], {0, 1, 0});
  return sight;
}

bool SeeThroughStack::Covers(bd::SceneObject& drawn, const Sight& sight) {
  const bd::Mat4& toWorld = drawn.LocalToWorld();
  // The mesh's bounds in the world: its centre and half its reach along each world axis.
  const bd::Vec3 centre = toWorld.Translation();
  bd::Vec3 half;
  for (int col = 0; col < 3; ++col) {
    half.x += 0.5f * std::abs(toWorld.m[col][0]);
    half.y += 0.5f * std::abs(toWorld.m[col][1]);
    half.z += 0.5f * std::abs(toWorld.m[col][2]);
  }
  for (const Side& s : sight.sides) {
    const bd::Vec3 n = s.normal;
    const float reach = std::abs(n.x) * half.x + std::abs(n.y) * half.y + std::abs(n.z) * half.z;
    if (n.Dot(centre - s.at) + reach < 0) return false;
  }
  const bd::Mat4 toLocal = toWorld.AffineInverse();
  const bd::Vec3 a = toLocal.TransformPoint(sight.eye);
  return std::any_of(sight.targets.begin(), sight.targets.end(),
                     [&](const bd::Vec3& p) { return CrossesUnitBox(a, toLocal.TransformPoint(p)); });
}

void SeeThroughStack::SetAlpha(bd::Renderer& r, float alpha) {
  bd::Rgba c = r.material().color();
  if (c.a == alpha) return;
  c.a = alpha;
  r.material().SetColor(c);
}

void SeeThroughStack::Fade(bd::SceneObject& drawn, bool covers, float dt) {
  auto it = std::find_if(faded_.begin(), faded_.end(), [&](const Faded& f) { return f.drawn == &drawn; });
  if (it == faded_.end()) {
    if (!covers) return;
    faded_.push_back({&drawn, &drawn, drawn.Get<bd::Renderer>().material().color().a, 1});
    it = faded_.end() - 1;
  }
  const float low = std::clamp(opacity, 0.0f, 1.0f);
  const float rate = fadeTime > 0 ? (1 - low) / fadeTime : 1e9f;
  it->shown = covers ? std::max(low, it->shown - rate * dt) : std::min(1.0f, it->shown + rate * dt);
  SetAlpha(drawn.Get<bd::Renderer>(), it->fullAlpha * it->shown);
  if (it->shown >= 1) faded_.erase(it);
}

void SeeThroughStack::Frame() {
  const Sight sight = Sightlines(object().position());
  const float dt = time().deltaTime();
  // Cubes destroyed since the last frame (an obstacle took them) are forgotten.
  std::erase_if(faded_, [](Faded& f) { return (f.drawn = f.object.Get()) == nullptr; });
  seen_.clear();
  for (bd::SceneObject* cube : scene().FindAllWithTag(tag)) {
    if (const auto* body = cube->TryGet<bd::RigidBody>(); body && !body->isKinematic) continue;
    // The cube's own mesh, and the meshes it carries that are not cubes of the stack themselves
    // (each cube of a stack rides on the one below it).
    if (cube->TryGet<bd::Renderer>()) seen_.push_back(cube);
    for (bd::SceneObject* part : cube->children()) {
      if (!part->CompareTag(tag) && part->TryGet<bd::Renderer>()) seen_.push_back(part);
    }
  }
  for (bd::SceneObject* drawn : seen_) Fade(*drawn, Covers(*drawn, sight), dt);
  // Cubes that left the stack since they were faded.
  std::erase_if(faded_, [&](const Faded& f) {
    if (std::find(seen_.begin(), seen_.end(), f.drawn) != seen_.end()) return false;
    SetAlpha(f.drawn->Get<bd::Renderer>(), f.fullAlpha);
    return true;
  });
}

void SeeThroughStack::Disabled() {
  for (const Faded& f : faded_) {
    if (bd::SceneObject* o = f.object.Get()) SetAlpha(o->Get<bd::Renderer>(), f.fullAlpha);
  }
  faded_.clear();
}

}  // namespace game
