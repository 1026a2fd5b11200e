/*
 * Thins out the level's obstacles in one pass from the start of the track on. Space gathers a
 * world box per trigger, sorts the boxes by their near edge and tests each against those already
 * kept. Both PhysicsStep and Frame call it, so `done` is what limits the work to a single pass.
 */
#include "run/ObstacleSpacing.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "run/Obstacles.h"

namespace game {

const bd::ClassInfo& ObstacleSpacing::Info() {
  static const bd::ClassInfo info = bd::ClassBuilder<ObstacleSpacing>("ObstacleSpacing")
                                        .Field("gap", &ObstacleSpacing::gap)
                                        .Field("laneGap", &ObstacleSpacing::laneGap)
                                        .ReadOnly("removed", &ObstacleSpacing::removed)
                                        .ReadOnly("done", &ObstacleSpacing::done)
                                        .Op("Space", &ObstacleSpacing::Space)
                                        .Build();
  return info;
}

void ObstacleSpacing::Space() {
  if (done) return;
  done = true;
  struct Entry {
    bd::SceneObject* obstacle;
    ObstacleBox box;
  };
  std::vector<Entry> all;
  for (bd::SceneObject* hit : AllObstacleTriggers(scene())) {
    Entry e{&ObstacleOf(*hit), {}};
    // A trigger without a collider has no box, so it is neither tested nor a reason to remove
    // another.
    if (ObstacleBoxOf(*hit, e.box)) all.push_back(e);
  }
  // Nearest the start first; equal starts keep scene order.
  std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.box.lo.z < b.box.lo.z; });

  // Points into `all`, which must not grow or be reordered from here on.
  std::vector<const Entry*> kept;
  std::vector<bd::SceneObject*> gone;
  for (const Entry& e : all) {
    // A second trigger of an obstacle already taken out goes with it.
    if (std::find(gone.begin(), gone.end(), e.obstacle) != gone.end()) continue;
    // Only kept boxes count: with gap 3, thin boxes in one lane at z 0, 2 and 4 lose the one at 2,
    // and the one at 4 stays.
    const bool tooClose = std::any_of(kept.begin(), kept.end(), [&](const Entry* k) {
      return k->obstacle != e.obstacle && k->box.GapZ(e.box) < gap && k->box.GapX(e.box) < laneGap;
    });
    if (!tooClose) {
      kept.push_back(&e);
      continue;
    }
    gone.push_back(e.obstacle);
    e.obstacle->SetActive(false);
    scene().Destroy(*e.obstacle);
  }
  removed = int(gone.size());
  if (removed > 0) {
    bd::Log::Write("ObstacleSpacing: removed " + std::to_string(removed) +
                   " obstacle(s) too close behind an earlier one");
  }
}

}  // namespace game
