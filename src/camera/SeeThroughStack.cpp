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

bool SeeThroughStack::Crosses(const bd::Mat4& toWorld, bd::Vec3 eye, bd::Vec3 target) {
  const bd::Mat4 toLocal = toWorld.AffineInverse();
  const bd::Vec3 a = toLocal.TransformPoint(eye);
  const bd::Vec3 d = toLocal.TransformPoint(target) - a;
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

std::vector<bd::Vec3> SeeThroughStack::Sightlines() const {
  const bd::SceneObject& h = *hole;
  const bd::Vec3 c = h.position();
  const float r = 0.5f * std::abs(h.lossyScale().x);
  const float reach = r + std::max(ahead, 0.0f);
  std::vector<bd::Vec3> points;
  const int steps = int(std::ceil((r + reach) / kSpacing));
  for (int i = 0; i <= steps; ++i) {
    const float z = c.z - r + (r + reach) * float(i) / float(std::max(steps, 1));
    for (const float x : {-r, 0.0f, r}) points.push_back({c.x + x, c.y, z});
  }
  return points;
}

bool SeeThroughStack::Covers(bd::SceneObject& drawn, bd::Vec3 eye, const std::vector<bd::Vec3>& targets) const {
  const bd::Mat4& toWorld = drawn.LocalToWorld();
  return std::any_of(targets.begin(), targets.end(),
                     [&](const bd::Vec3& p) { return Crosses(toWorld, eye, p); });
}

void SeeThroughStack::SetAlpha(bd::Renderer& r, float alpha) {
  bd::Rgba c = r.material().color();
  if (c.a == alpha) return;
  c.a = alpha;
  r.material().SetColor(c);
}

void SeeThroughStack::Fade(bd::SceneObject& drawn, bool covers, float dt) {
  auto it = std::find_if(faded_.begin(), faded_.end(), [&](const Faded& f) { return f.object.Get() == &drawn; });
  if (it == faded_.end()) {
    if (!covers) return;
    faded_.push_back({&drawn, drawn.Get<bd::Renderer>().material().color().a, 1});
    it = faded_.end() - 1;
  }
  const float low = std::clamp(opacity, 0.0f, 1.0f);
  const float rate = fadeTime > 0 ? (1 - low) / fadeTime : 1e9f;
  it->shown = covers ? std::max(low, it->shown - rate * dt) : std::min(1.0f, it->shown + rate * dt);
  SetAlpha(drawn.Get<bd::Renderer>(), it->fullAlpha * it->shown);
  if (it->shown >= 1) faded_.erase(it);
}

void SeeThroughStack::Frame() {
  const bd::Vec3 eye = object().position();
  const std::vector<bd::Vec3> targets = Sightlines();
  const float dt = time().deltaTime();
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
  for (bd::SceneObject* drawn : seen_) Fade(*drawn, Covers(*drawn, eye, targets), dt);
  // Cubes that left the stack, or the scene, since they were faded.
  for (auto it = faded_.begin(); it != faded_.end();) {
    bd::SceneObject* o = it->object.Get();
    if (o && std::find(seen_.begin(), seen_.end(), o) != seen_.end()) {
      ++it;
      continue;
    }
    if (o) SetAlpha(o->Get<bd::Renderer>(), it->fullAlpha);
    it = faded_.erase(it);
  }
}

void SeeThroughStack::Disabled() {
  for (const Faded& f : faded_) {
    if (bd::SceneObject* o = f.object.Get()) SetAlpha(o->Get<bd::Renderer>(), f.fullAlpha);
  }
  faded_.clear();
}

}  // namespace game
