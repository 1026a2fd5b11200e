// The moving hazards of level/hazards.yaml, laid into the shipped level: each one costs a cube
// wherever its moving parts are, leaves a way past it, never wears a colour of the food, and
// keeps its pieces far enough apart along the track to dodge one at a time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/scene/Value.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

struct HazardCase {
  const char* what;   // the template
  double freeLane;    // the widest stretch of runner positions clear of every piece, at least
  double sweep;       // how far the pieces travel sideways, at least
};

const HazardCase kHazards[] = {
    {"SawTeach", 1.2, 0},    {"SawSlalom", 0.3, 0},    {"SweepTeach", 0.5, 1.5}, {"SweepPair", 0.05, 2.2},
    {"SweepWide", 0, 3.2},
    {"PistonTeach", 1.2, 0}, {"PistonFence", 0.3, 0},  {"MineTeach", 1.2, 0},   {"MineField", 0.2, 0},
};

std::vector<bd::SceneObject*> Tree(bd::SceneObject& root) {
  std::vector<bd::SceneObject*> all{&root}, open{&root};
  while (!open.empty()) {
    bd::SceneObject* o = open.back();
    open.pop_back();
    for (bd::SceneObject* c : o->children()) {
      all.push_back(c);
      open.push_back(c);
    }
  }
  return all;
}

// The world extent of a Hit piece's box along one axis (the pieces are not turned).
void Extent(const bd::SceneObject& o, int axis, double& lo, double& hi) {
  const bd::Collider& c = o.Get<bd::Collider>();
  const bd::Vec3 s = o.lossyScale(), p = o.position();
  const double half[] = {c.size.x * s.x / 2, c.size.y * s.y / 2, c.size.z * s.z / 2};
  const double at[] = {p.x, p.y, p.z};
  lo = at[axis] - half[axis];
  hi = at[axis] + half[axis];
}

TEST(HazardsTest, EveryHazardCostsACubeLeavesAWayPastAndNeverLooksLikeFood) {
  // The food's colours: the cubes' yellow, green and pink, and the level's ball palette.
  const std::vector<bd::Rgba> food = {
      bd::Rgba::FromBytes(255, 214, 64, 255),  bd::Rgba::FromBytes(61, 188, 85, 255),
      bd::Rgba::FromBytes(243, 68, 150, 255),  bd::Rgba::FromBytes(110, 68, 243, 255),
      bd::Rgba::FromBytes(231, 69, 41, 255),   bd::Rgba::FromBytes(253, 156, 16, 255)};
  bdtest::SceneTestContext s;
  s.LoadLevel();
  for (const HazardCase& h : kHazards) {
    SCOPED_TRACE(h.what);
    const bd::TemplateRef t = s.scene().FindTemplate(h.what);
    ASSERT_TRUE(t.IsSet());
    // Far beyond the run-out, where nothing else lies.
    bd::SceneObject& root = s.scene().Instantiate(t);
    root.SetPosition({0, 0, 1000});
    s.Steps(1);

    std::vector<bd::SceneObject*> hits;
    for (bd::SceneObject* o : Tree(root)) {
      if (o->tag() == "Obstacle") hits.push_back(o);
      if (const bd::Renderer* r = o->TryGet<bd::Renderer>()) {
        const bd::Rgba c = r->sharedMaterial().color();
        for (const bd::Rgba& f : food) {
          const double d = std::fabs(c.r - f.r) + std::fabs(c.g - f.g) + std::fabs(c.b - f.b);
          EXPECT_GT(d, 0.3) << o->Path() << " wears a colour of the food";
        }
      }
    }
    ASSERT_FALSE(hits.empty());
    for (const bd::SceneObject* a : hits) {
      EXPECT_TRUE(a->Get<bd::Collider>().isTrigger) << a->Path();
      for (const bd::SceneObject* b : hits) {
        if (a != b) {
          EXPECT_GE(std::fabs(a->position().z - b->position().z), 3 - 1e-4) << a->Path() << " " << b->Path();
        }
      }
    }

    // Four seconds of play (a swing of the slowest sweeper and more): where the pieces go.
    // Occupied: runner positions (its box is 1 wide) that some piece touches at some moment;
    // every piece reaches into the runner's box (y 0..2) at every moment.
    constexpr int kCells = 51;  // runner x from -2.6 to 2.5 in steps of 0.1
    std::vector<bool> blocked(kCells, false);
    std::vector<double> minX(hits.size(), 1e9), maxX(hits.size(), -1e9);
    for (int step = 0; step < 200; ++step) {
      s.Steps(1);
      for (size_t i = 0; i < hits.size(); ++i) {
        double lo, hi, bottom, top;
        Extent(*hits[i], 0, lo, hi);
        Extent(*hits[i], 1, bottom, top);
        ASSERT_LT(bottom, 2) << hits[i]->Path() << " passes over the runner";
        ASSERT_GT(top, 0) << hits[i]->Path() << " sinks out of reach";
        minX[i] = std::min(minX[i], double(hits[i]->position().x));
        maxX[i] = std::max(maxX[i], double(hits[i]->position().x));
        for (int c = 0; c < kCells; ++c) {
          const double x = -2.6 + 0.1 * c;
          if (x + 0.5 > lo && x - 0.5 < hi) blocked[c] = true;
        }
      }
    }
    int widest = 0, run = 0;
    for (bool b : blocked) {
      run = b ? 0 : run + 1;
      widest = std::max(widest, run);
    }
    EXPECT_GE(0.1 * std::max(0, widest - 1), h.freeLane - 1e-6) << "the widest free lane";
    for (size_t i = 0; i < hits.size(); ++i) EXPECT_GE(maxX[i] - minX[i], h.sweep) << hits[i]->Path();
    s.scene().Destroy(root);
    s.Steps(1);
  }
}

TEST(HazardsTest, ASweepingSawCatchesARunnerStandingBesideItsStart) {
  // The runner stands clear of the sweeper's start (its Hit covers x -0.7..0.7 then, the
  // runner 0.8..1.8), with one cube: the saw swinging over costs that cube.
  bdtest::SceneTestContext s;
  s.LoadLevel();
  s.Object("Runner").SetPosition({1.3f, 0, 0});
  s.Object("StackFeeder").Send("SendEvent", bd::Value(std::string("feed")));
  s.Steps(5);
  ASSERT_EQ(s.scene().FindAllWithTag("Respawn").size(), 1u);
  bd::SceneObject& sweeper = s.scene().Instantiate(s.scene().FindTemplate("SweepTeach"));
  sweeper.SetPosition({0, 0, 0});
  s.Steps(1);
  EXPECT_EQ(s.scene().FindAllWithTag("Respawn").size(), 1u) << "hit before the saw came over";
  s.Steps(200);
  EXPECT_EQ(s.scene().FindAllWithTag("Respawn").size(), 0u);
}

}  // namespace
}  // namespace game
