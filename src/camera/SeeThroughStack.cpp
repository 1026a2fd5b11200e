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

/// The part of a segment, from 0 to 1 along it, that lies within a box standing square to the
/// world axes along one axis: `rel` is where the segment starts less the box's centre, `along` how
/// far it goes, `half` the box's half size. Empty (in > out) when it misses that slab.
struct Span {
  float in, out;
};
Span SlabSpan(float rel, float along, float half) {
  // As in the box's own frame, where it is one unit across: a segment that barely moves along
  // this axis is inside or outside of it all the way.
  if (std::abs(along) < 1e-7f * 2 * half) return std::abs(rel) > half ? Span{1, 0} : Span{0, 1};
  float t0 = (-half - rel) / along;
  float t1 = (half - rel) / along;
  if (t0 > t1) std::swap(t0, t1);
  return {std::max(0.0f, t0), std::min(1.0f, t1)};
}

/// The same for a box standing square to the world axes, from `centre` out by `half` along each,
/// and the segment from `eye` along `along`: what a turned mesh needs its own frame for, a
/// square one does in the world's, without inverting its matrix.
bool CrossesSquareBox(bd::Vec3 centre, bd::Vec3 half, bd::Vec3 eye, bd::Vec3 along) {
  const Span x = SlabSpan(eye.x - centre.x, along.x, half.x);
  const Span y = SlabSpan(eye.y - centre.y, along.y, half.y);
  const Span z = SlabSpan(eye.z - centre.z, along.z, half.z);
  return std::max({x.in, y.in, z.in}) <= std::min({x.out, y.out, z.out});
}
}  // namespace

namespace {
/// The object's component of exactly the class T (no class derives from the body or the
/// renderer): the stack is looked through every frame, and comparing the class is a fraction of
/// the work of a cast.
template <typename T>
T* Exactly(const bd::SceneObject& o) {
  static const bd::ClassInfo* const info = &T::Info();
  for (const auto& c : o.components()) {
    if (&c->Class() == info) return static_cast<T*>(c.get());
  }
  return nullptr;
}

/// Whether the matrix keeps a box square to the world axes (scales it without turning it), and
/// then the box's half size in the world. A cube picked up off the track keeps the hair of a turn
/// the physics left it (a few hundred-millionths of its size off square): a box turned by less
/// than a millionth of its size is square, as it is off by far less than a pixel.
bool Square(const bd::Mat4& toWorld, bd::Vec3& half, float off = 1e-6f) {
  for (int col = 0; col < 3; ++col) {
    const float limit = off * std::abs(toWorld.m[col][col]);
    if (!(limit > 0)) return false;
    for (int row = 0; row < 3; ++row) {
      if (row != col && std::abs(toWorld.m[col][row]) > limit) return false;
    }
  }
  half = {0.5f * std::abs(toWorld.m[0][0]), 0.5f * std::abs(toWorld.m[1][1]), 0.5f * std::abs(toWorld.m[2][2])};
  return true;
}
}  // namespace

bool SeeThroughStack::Crosses(const bd::Mat4& toWorld, bd::Vec3 eye, bd::Vec3 target) {
  if (bd::Vec3 half; Square(toWorld, half)) return CrossesSquareBox(toWorld.Translation(), half, eye, target - eye);
  const bd::Mat4 toLocal = toWorld.AffineInverse();
  return CrossesUnitBox(toLocal.TransformPoint(eye), toLocal.TransformPoint(target));
}

void SeeThroughStack::Sightlines(bd::Vec3 eye, Sight& sight) const {
  const bd::SceneObject& h = *hole;
  const bd::Vec3 c = h.position();
  const float r = 0.5f * std::abs(h.lossyScale().x);
  const float reach = r + std::max(ahead, 0.0f);
  sight.eye = eye;
  sight.targets.clear();
  sight.along.clear();
  sight.sides.clear();
  const int steps = int(std::ceil((r + reach) / kSpacing));
  for (int i = 0; i <= steps; ++i) {
    const float z = c.z - r + (r + reach) * float(i) / float(std::max(steps, 1));
    for (const float x : {-r, 0.0f, r}) sight.targets.push_back({c.x + x, c.y, z});
  }
  sight.along.reserve(sight.targets.size());
  for (const bd::Vec3& p : sight.targets) sight.along.push_back(p - eye);
  // The sightlines end on one level, in rows across the track of one z each and columns of one
  // x each: each of those is one span per box.
  sight.columns.clear();
  sight.rows.clear();
  for (size_t i = 0; i < 3 && i < sight.along.size(); ++i) sight.columns.push_back(sight.along[i].x);
  for (size_t i = 0; i < sight.along.size(); i += 3) sight.rows.push_back(sight.along[i].z);
  sight.down = sight.along.empty() ? 0 : sight.along[0].y;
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
  // The stack's cubes stand square to the world (they ride the runner upright): their bounds are
  // the box itself. A cube that settled on the track with a turn of a few tenths of a degree
  // before it was picked up is tested by its bounds, at most a hundredth of its size larger: its
  // corners are off by less than a pixel, and whether a sightline passes that close to one is
  // not something a player can see.
  bd::Vec3 box;
  bool square = Square(toWorld, box);
  if (!square && Square(toWorld, box, 1e-2f)) {
    box = half;
    square = true;
  }
  if (square) {
    // Each sightline's span within the box is where its spans along the three axes meet; all
    // of them share the one along y, each column of them the one along x, each row the one
    // along z.
    const Span y = SlabSpan(sight.eye.y - centre.y, sight.down, box.y);
    if (y.in > y.out) return false;
    Span columns[3];
    const size_t n = sight.columns.size();
    bool any = false;
    for (size_t j = 0; j < n; ++j) {
      const Span x = SlabSpan(sight.eye.x - centre.x, sight.columns[j], box.x);
      columns[j] = {std::max(x.in, y.in), std::min(x.out, y.out)};
      any = any || columns[j].in <= columns[j].out;
    }
    if (!any) return false;
    for (const float along : sight.rows) {
      const Span z = SlabSpan(sight.eye.z - centre.z, along, box.z);
      if (z.in > z.out) continue;
      for (size_t j = 0; j < n; ++j) {
        if (std::max(columns[j].in, z.in) <= std::min(columns[j].out, z.out)) return true;
      }
    }
    return false;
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

void SeeThroughStack::Fade(bd::SceneObject& drawn, bd::Renderer& renderer, bool covers, float dt) {
  auto it = std::find_if(faded_.begin(), faded_.end(), [&](const Faded& f) { return f.drawn == &drawn; });
  if (it == faded_.end()) {
    if (!covers) return;
    faded_.push_back({&drawn, &drawn, renderer.material().color().a, 1});
    it = faded_.end() - 1;
  }
  const float low = std::clamp(opacity, 0.0f, 1.0f);
  const float rate = fadeTime > 0 ? (1 - low) / fadeTime : 1e9f;
  it->shown = covers ? std::max(low, it->shown - rate * dt) : std::min(1.0f, it->shown + rate * dt);
  SetAlpha(renderer, it->fullAlpha * it->shown);
  if (it->shown >= 1) faded_.erase(it);
}

void SeeThroughStack::Frame() {
  Sightlines(object().position(), sight_);
  const Sight& sight = sight_;
  const float dt = time().deltaTime();
  // Cubes destroyed since the last frame (an obstacle took them) are forgotten.
  std::erase_if(faded_, [](Faded& f) { return (f.drawn = f.object.Get()) == nullptr; });
  seen_.clear();
  for (bd::SceneObject* cube : scene().FindAllWithTag(tag)) {
    if (const auto* body = Exactly<bd::RigidBody>(*cube); body && !body->isKinematic) continue;
    // The cube's own mesh, and the meshes it carries that are not cubes of the stack themselves
    // (each cube of a stack rides on the one below it).
    if (auto* r = Exactly<bd::Renderer>(*cube)) seen_.push_back({cube, r});
    for (bd::SceneObject* part : cube->children()) {
      if (part->CompareTag(tag)) continue;
      if (auto* r = Exactly<bd::Renderer>(*part)) seen_.push_back({part, r});
    }
  }
  for (const Seen& s : seen_) Fade(*s.drawn, *s.renderer, Covers(*s.drawn, sight), dt);
  // Cubes that left the stack since they were faded.
  std::erase_if(faded_, [&](const Faded& f) {
    if (std::any_of(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.drawn == f.drawn; })) return false;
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
