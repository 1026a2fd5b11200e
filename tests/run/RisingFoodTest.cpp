#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "run/Obstacles.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

using Colour = std::tuple<int, int, int>;

Colour ColourOf(const bd::Renderer& r) {
  const bd::Rgba c = r.sharedMaterial().color();
  return {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)};
}

void CollectColours(const bd::SceneObject& o, std::set<Colour>& out) {
  if (const auto* r = o.TryGet<bd::Renderer>()) out.insert(ColourOf(*r));
  for (const bd::SceneObject* c : o.children()) CollectColours(*c, out);
}

// The shipped level's food for the hole: a runner at the top speed (14 units a second) sees
// each one break the surface 8 to 15 units ahead, and none is drawn in a colour near one of an obstacle's (the brown of a barrel, say).
TEST(RisingFoodTest, FoodComesUpInSightAndLooksLikeNoObstacle) {
  bdtest::SceneTestContext s;
  s.LoadLevel();
  bd::Scene& scene = s.scene();
  s.Frames(2);
  std::set<Colour> obstacleColours;
  for (bd::SceneObject* hit : AllObstacleTriggers(scene)) CollectColours(ObstacleOf(*hit), obstacleColours);
  ASSERT_FALSE(obstacleColours.empty());

  bd::SceneObject& runner = s.Object("Runner");
  const std::vector<bd::SceneObject*> food = scene.FindAllWithTag("HoleFood");
  ASSERT_GE(food.size(), 10u);
  for (bd::SceneObject* f : food) {
    std::set<Colour> own;
    CollectColours(*f, own);
    for (const Colour& c : own) {
      for (const Colour& o : obstacleColours) {
        const int dr = std::get<0>(c) - std::get<0>(o), dg = std::get<1>(c) - std::get<1>(o), db = std::get<2>(c) - std::get<2>(o);
        EXPECT_GT(dr * dr + dg * dg + db * db, 60 * 60)
            << f->Path() << " is drawn in nearly the colour of an obstacle (" << std::get<0>(o) << ", "
            << std::get<1>(o) << ", " << std::get<2>(o) << ")";
      }
    }
  }
  // The runner moved by hand at 0.28 units a physics step, from the start to past the last one.
  // (The hole, riding ahead of it, eats some: they count from where they were.)
  std::vector<bd::ObjectRef> refs(food.begin(), food.end());
  std::vector<float> zs, surfacedAt(food.size(), -1);
  for (const bd::SceneObject* f : food) zs.push_back(f->position().z);
  runner.SetPosition({0, 0, 0});
  while (runner.position().z < *std::max_element(zs.begin(), zs.end())) {
    runner.Translate({0, 0, 0.28f});
    s.Steps(1);
    for (size_t i = 0; i < refs.size(); ++i) {
      // Its drawn top above the track: the gem sits 0.85 above the object, about 0.56 to its tip.
      if (surfacedAt[i] < 0 && refs[i].IsSet() && refs[i]->position().y + 0.85f + 0.5f > 0) {
        surfacedAt[i] = zs[i] - runner.position().z;
      }
    }
  }
  for (size_t i = 0; i < refs.size(); ++i) {
    SCOPED_TRACE("the one at z " + std::to_string(zs[i]));
    EXPECT_GE(surfacedAt[i], 8);
    EXPECT_LE(surfacedAt[i], 15);
  }
}

}  // namespace
}  // namespace game
