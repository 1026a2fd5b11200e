#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/storage/Files.h"
#include "progress/Player.h"
#include "run/ObstacleSpacing.h"
#include "run/Obstacles.h"
#include "support/SceneTestContext.h"

namespace game {
namespace {

// Obstacles in miniature, each a drawn root with its trigger child `Hit`, as the track's are:
// Roller (full width, 1.28 deep), Left (a block from the left edge to the centre line), Saw and
// Post (narrow, on the right and in the centre).
std::string Scene(const std::string& obstacles) {
  return R"(
objects:
  - name: Spacing
    components:
      - ObstacleSpacing: {gap: 3}
)" + obstacles + R"(
templates:
  Roller:
    scale: [6, 1.28, 1.28]
    children: [{name: Hit, tag: Obstacle, components: [{Collider: {isTrigger: true}}]}]
  Left:
    position: [-1.7, 0, 0]
    scale: [3.4, 1.28, 0.6]
    children: [{name: Hit, tag: Obstacle, components: [{Collider: {isTrigger: true}}]}]
  Saw:
    position: [2.4, 0, 0]
    children: [{name: Hit, tag: Obstacle, components: [{Collider: {size: [0.6, 1.2, 1.2], isTrigger: true}}]}]
  Post:
    children: [{name: Hit, tag: Obstacle, components: [{Collider: {size: [0.4, 2, 0.4], isTrigger: true}}]}]
)";
}

struct Placed {
  const char* name;
  const char* kind;
  float z;
};

struct SpacingCase {
  const char* what;
  std::vector<Placed> placed;
  std::vector<std::string> left;  ///< the names that stay, in placing order
};

TEST(ObstacleSpacingTest, ObstaclesTooCloseBehindAnEarlierOneInItsLaneGo) {
  const SpacingCase cases[] = {
      {"a saw a unit behind a roller goes (it would take a second cube at once)",
       {{"A", "Roller", 10}, {"B", "Saw", 11.5f}},
       {"A"}},
      {"the earlier one stays whichever was placed first",
       {{"B", "Saw", 11.5f}, {"A", "Roller", 10}},
       {"A"}},
      {"a block on the left and a saw on the right leave the runner a way between them",
       {{"A", "Left", 10}, {"B", "Saw", 11}},
       {"A", "B"}},
      {"3.1 clear units in one lane are enough", {{"A", "Post", 10}, {"B", "Post", 13.5f}}, {"A", "B"}},
      {"2.9 clear units are not", {{"A", "Post", 10}, {"B", "Post", 13.1f}}, {"A"}},
      {"in a chain only what follows a kept one is measured",
       {{"A", "Post", 10}, {"B", "Post", 12}, {"C", "Post", 14}, {"D", "Post", 15}},
       {"A", "C"}},
  };
  for (const SpacingCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string objects;
    for (const Placed& p : c.placed) objects += std::string("  - {name: ") + p.name + "}\n";
    bdtest::SceneTestContext s(Scene(objects), {.gameSystems = false});
    bd::Scene& scene = s.scene();
    for (const Placed& p : c.placed) {
      bd::SceneObject& o = scene.Instantiate(scene.FindTemplate(p.kind), &s.Object(p.name));
      o.Translate({0, 0, p.z});
    }
    s.Frames(2);
    std::vector<std::string> left;
    for (const Placed& p : c.placed) {
      if (!s.Object(p.name).children().empty()) left.push_back(p.name);
    }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(s.Get<ObstacleSpacing>("Spacing").removed, int(c.placed.size() - c.left.size()));
  }
}

TEST(ObstacleSpacingTest, HiddenRowsAreSpacedTooAndThePassRunsOnce) {
  bdtest::SceneTestContext s(Scene(R"(
  - name: Row
    active: false
)"),
                             {.gameSystems = false});
  bd::Scene& scene = s.scene();
  scene.Instantiate(scene.FindTemplate("Roller")).Translate({0, 0, 20});
  scene.Instantiate(scene.FindTemplate("Post"), &s.Object("Row")).Translate({0, 0, 21});
  s.Frames(1);
  EXPECT_TRUE(s.Object("Row").children().empty()) << "the hidden row's post went";
  scene.Instantiate(scene.FindTemplate("Post")).Translate({0, 0, 21});
  s.Frames(2);
  EXPECT_EQ(scene.FindAllWithTag("Obstacle").size(), 2u) << "what is placed later is the flow's business";
}

// The shipped level, built at levels 1 and 12 (from 10 on the spawner places the most obstacles;
// 10 itself is a bonus level without any, and 12 has the plan's moving hazards too):
// whatever the builder, the spawner and the rows placed, no obstacle lies less than 3 units
// along the track behind another in the same lane (a full-width one is in every lane).
TEST(ObstacleSpacingTest, TheShippedLayoutsLeaveThreeUnitsBetweenObstaclesInALane) {
  const auto level = bdtest::ParseSceneFile(bdtest::SceneTestContext::LevelScenePath());
  int removed = 0;
  for (int saved : {1, 12}) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE("level " + std::to_string(saved) + ", seed " + std::to_string(seed));
      bdtest::SceneTestContext s(bdtest::SceneOptions{.gameSystems = false, .seed = seed});
      ASSERT_TRUE(bd::WriteFileAtomic(s.SavePath(), EncodePlayer(Player(saved), kGameLibraryName)));
      s.Load(level);
      s.Frames(2);
      removed += s.Get<ObstacleSpacing>("HitFlow").removed;

      std::vector<ObstacleBox> boxes;
      for (bd::SceneObject* hit : AllObstacleTriggers(s.scene())) {
        ObstacleBox b;
        ASSERT_TRUE(ObstacleBoxOf(*hit, b)) << hit->Path();
        boxes.push_back(b);
      }
      ASSERT_GE(boxes.size(), 5u) << "a level keeps its obstacles";
      for (size_t i = 0; i < boxes.size(); ++i) {
        for (size_t j = i + 1; j < boxes.size(); ++j) {
          const ObstacleBox& a = boxes[i];
          const ObstacleBox& b = boxes[j];
          const bool sameLane = std::max(a.lo.x, b.lo.x) - std::min(a.hi.x, b.hi.x) < 1;
          const float clear = std::max(a.lo.z, b.lo.z) - std::min(a.hi.z, b.hi.z);
          if (sameLane) {
            EXPECT_GE(clear, 3) << "z " << a.lo.z << ".." << a.hi.z << " and " << b.lo.z << ".." << b.hi.z;
          }
        }
      }
    }
  }
  EXPECT_GT(removed, 0) << "the shipped rows and spawner do place obstacles too close together";
}

}  // namespace
}  // namespace game
