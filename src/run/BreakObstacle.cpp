/*
 * Breaks the obstacle behind a struck trigger when the state is entered. Enter resolves the
 * trigger, maps it to its whole obstacle with ObstacleOf, and copies position and colour to the
 * optional debris while the obstacle is still there to read. FirstRenderer and Paint walk the two
 * subtrees to carry that colour across.
 */
#include "run/BreakObstacle.h"

#include <vector>

#include "platform/machine/Machine.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "run/Obstacles.h"

namespace game {

namespace {

/// The first renderer of the subtree, the object's own first.
const bd::Renderer* FirstRenderer(const bd::SceneObject& o) {
  if (const auto* r = o.TryGet<bd::Renderer>()) return r;
  for (const bd::SceneObject* c : o.children()) {
    if (const bd::Renderer* r = FirstRenderer(*c)) return r;
  }
  return nullptr;
}

void Paint(bd::SceneObject& o, bd::Rgba colour) {
  if (auto* r = o.TryGet<bd::Renderer>()) r->material().SetColor(colour);
  for (bd::SceneObject* c : o.children()) Paint(*c, colour);
}

}  // namespace

const bd::ActionClass& BreakObstacle::Info() {
  static const bd::ActionClass info = bd::ActionBuilder<BreakObstacle>("BreakObstacle")
                                          .Param("gameObject", &BreakObstacle::gameObject)
                                          .Param("debris", &BreakObstacle::debris)
                                          .Build();
  return info;
}

void BreakObstacle::Enter() {
  // Comes first, so the early return below still leaves the action finished.
  Finish();
  bd::SceneObject* hit = machine().Resolve(gameObject);
  if (!hit || hit->destroyPending()) return;  // already broken by an earlier contact
  bd::SceneObject& obstacle = ObstacleOf(*hit);
  bd::Scene& scene = machine().scene();
  if (!debris.name.empty()) {
    const bd::TemplateRef t = scene.FindTemplate(debris.name);
    // Thrown before the obstacle is touched, so a misnamed template leaves it standing.
    if (!t.IsSet()) throw bd::PlatformError::MissingReference("template " + debris.name);
    bd::SceneObject& burst = scene.Instantiate(t);
    burst.SetPosition(obstacle.position());
    // One renderer's colour goes to the whole burst; an obstacle without a renderer leaves the
    // debris as its template made it.
    if (const bd::Renderer* r = FirstRenderer(obstacle)) Paint(burst, r->sharedMaterial().color());
  }
  obstacle.SetActive(false);
  scene.Destroy(obstacle);
}

}  // namespace game
