/*
 * Throws a handful of template copies outward and simulates them by hand, with no physics bodies.
 * Started draws the random values and stores them with a reference per copy in pieces_; Frame then
 * only integrates that list. The copies are children of this object and move in its local space.
 */
#include "score/ConfettiBurst.h"

#include <algorithm>

#include "platform/core/Time.h"
#include "platform/core/Random.h"
#include "platform/math/Quat.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace game {

const bd::ClassInfo& ConfettiBurst::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<ConfettiBurst>("ConfettiBurst")
                                        .Field("piece", &ConfettiBurst::piece)
                                        .Field("count", &ConfettiBurst::count)
                                        .Field("speed", &ConfettiBurst::speed)
                                        .Field("spread", &ConfettiBurst::spread)
                                        .Field("gravity", &ConfettiBurst::gravity)
                                        .Field("drag", &ConfettiBurst::drag)
                                        .Field("spin", &ConfettiBurst::spin)
                                        .Field("life", &ConfettiBurst::life)
                                        .Field("colors", &ConfettiBurst::colors)
                                        .Build();
  return info;
}

void ConfettiBurst::Started() {
  scene().Destroy(object(), life);
  // A negative count becomes 0, since cast to size_t it would ask reserve for an enormous size.
  const int n = std::clamp(count, 0, 1000);
  pieces_.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    bd::SceneObject& o = scene().Instantiate(piece, &object());
    // With no colours the copies keep their own material, and the modulo below never divides by
    // zero.
    if (!colors.empty()) {
      if (bd::Renderer* r = o.TryGet<bd::Renderer>()) r->material().SetColor(colors[size_t(i) % colors.size()]);
    }
    Piece p;
    p.object = &o;
    p.velocity = {bd::Random::Range(-spread, spread), speed * bd::Random::Range(1.0f, 1.5f),
                  bd::Random::Range(-spread, spread)};
    p.axis = bd::Random::OnUnitSphere();
    p.turn = bd::Random::Range(-spin, spin);
    o.SetLocalRotation(bd::Quat::AngleAxis(bd::Random::Range(0.0f, 360.0f), p.axis));
    pieces_.push_back(p);
  }
}

void ConfettiBurst::Frame() {
  const float dt = time().deltaTime();
  // At drag 1.5 and a 0.02 s frame this keeps 0.97 of the velocity. Past about 0.67 s it would
  // turn negative and throw pieces backwards, hence the floor at 0.
  const float keep = std::max(0.0f, 1 - drag * dt);
  for (Piece& p : pieces_) {
    bd::SceneObject* o = p.object.Get();
    if (!o) continue;
    p.velocity.y -= gravity * dt;
    p.velocity = p.velocity * keep;
    o->SetLocalPosition(o->localPosition() + p.velocity * dt);
    o->SetLocalRotation(bd::Quat::AngleAxis(p.turn * dt, p.axis) * o->localRotation());
  }
}

}  // namespace game
