/*
 * Loads small YAML levels in which a spawner places balls and obstacles under four groups, then
 * compares the resulting objects' names, parents and world positions with slot tables. The placing
 * runs while LevelScene builds the scene, so the static level number and the random seed must both
 * be set before that call. Tests of the drawing methods ask for zero balls and obstacles and call
 * those methods directly on the spawner. The remaining tests cover requests beyond the tables,
 * broken scene content and the removal of bonus objects.
 */
#include "level/randombille.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "level/LevelScene.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace game {
namespace {

using testing::LevelScene;

// Both ends are inclusive: a ball may land exactly on lo or hi.
struct Bounds {
  float lo, hi;
};
// The index is the ball's place in the spawning order, and index / 5 + 1 is its group. Ball 7, for
// example, belongs between z 265 and 270 in G2.
const Bounds kBallZ[20] = {{15, 20},   {45, 50},   {73, 76},   {94, 97},   {120, 125}, {205, 210}, {235, 240},
                           {265, 270}, {290, 295}, {320, 325}, {410, 415}, {440, 445}, {465, 470}, {490, 495},
                           {525, 530}, {610, 615}, {640, 645}, {665, 670}, {690, 695}, {725, 730}};
// Obstacle slot by z, with its group (1..4); slots 3, 8, 13, 18 are never filled.
const std::map<int, std::pair<int, int>> kObstacleSlotByZ = {
    {35, {0, 1}},   {65, {1, 1}},   {110, {2, 1}},  {225, {4, 2}},  {260, {5, 2}},  {285, {6, 2}},
    {310, {7, 2}},  {435, {9, 3}},  {460, {10, 3}}, {485, {11, 3}}, {510, {12, 3}}, {635, {14, 4}},
    {660, {15, 4}}, {685, {16, 4}}, {710, {17, 4}},
};

// The groups sit away from the origin, one of them turned, so that keeping world positions on
// re-parenting is part of what is checked.
std::string Spawner(int balls, int obstacles, const std::string& spawnObjects = "[B0, B1, B2]",
                    const std::string& group2 = "G2") {
  // The arguments are pasted in as YAML text, so spawnObjects must be a complete list and an empty
  // group2 leaves bille2 without a value. The object list comes last, which lets a caller append
  // more root objects as long as they keep the same indentation.
  return R"(
  - name: Billes
    components:
      - randombille:
          SpawnObjects: )" + spawnObjects + R"(
          obstacle: Side
          obstacleFull: Full
          bille1: G1
          bille2: )" + group2 + R"(
          bille3: G3
          bille4: G4
          numberOfBilles: )" + std::to_string(balls) + R"(
          numberOfobstacles: )" + std::to_string(obstacles) + R"(
  - {name: G1}
  - {name: G2, position: [3, 1, 50]}
  - {name: G3, position: [0, 0, 400], rotation: [0, 90, 0]}
  - {name: G4, scale: [2, 2, 2]}
  - {name: Elsewhere}
)";
}

// The checks tell objects apart by these names: a leading B means a ball, while Side and Full are
// the two obstacle shapes. The spawner's own name, Billes, also starts with B, so scans of the
// scene roots have to leave it out.
const char* kTemplates = R"(
  B0: {tag: bille}
  B1: {tag: badbille}
  B2: {tag: badbille1}
  Side: {}
  Full: {}
)";

// The children come in the order they were attached, which the ball count in the first test
// depends on.
std::vector<bd::SceneObject*> Placed(bdtest::SceneTestContext& s, const std::string& group) {
  return s.Object(group).children();
}

bool Whole(float v) { return std::fabs(v - std::round(v)) < 1e-3f; }

TEST(randombilleTest, BallsAndObstaclesFollowTheSlotTablesAtEveryLevel) {
  for (int level : {1, 2, 3, 9, 10}) {
    // Collected over all 60 seeds of a level, because a single layout may happen to have no two
    // side obstacles next to each other.
    bool adjacentSides = false;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
      SCOPED_TRACE("level " + std::to_string(level) + ", seed " + std::to_string(seed));
      levelPlayer::thelevel = level;
      bd::Random::Seed(seed);
      // Nineteen obstacles cover slots 0 to 18. Four of those are never filled, so at most 15
      // obstacles can appear.
      auto s = LevelScene(Spawner(20, 19), kTemplates);

      // Runs on across the four groups instead of restarting in each, so that it indexes kBallZ
      // directly.
      int ball = 0;
      std::map<int, std::string> obstacleBySlot;
      for (int g = 1; g <= 4; ++g) {
        for (bd::SceneObject* o : Placed(s, "G" + std::to_string(g))) {
          const bd::Vec3 p = o->position();
          if (o->name()[0] == 'B') {
            // Balls: five per group in placing order, whole z within the slot, y -0.05.
            ASSERT_LT(ball, 20);
            EXPECT_EQ(g, ball / 5 + 1) << "ball " << ball;
            EXPECT_TRUE(Whole(p.z)) << p.z;
            EXPECT_GE(p.z, kBallZ[ball].lo - 1e-3f);
            EXPECT_LE(p.z, kBallZ[ball].hi + 1e-3f);
            EXPECT_NEAR(p.y, -0.05f, 1e-4);
            EXPECT_GE(p.x, -1.5f - 1e-4f);
            EXPECT_LE(p.x, 1.5f + 1e-4f);
            ++ball;
            continue;
          }
          // The map needs an exact integer key, so a z of 224.9998 is rounded to 225. Rounding
          // alone would also accept 225.4, which is why the distance to the key is checked as
          // well.
          auto slot = kObstacleSlotByZ.find(int(std::lround(p.z)));
          ASSERT_NE(slot, kObstacleSlotByZ.end()) << "obstacle at z " << p.z;
          EXPECT_NEAR(p.z, float(slot->first), 1e-3);
          EXPECT_EQ(g, slot->second.second) << "slot " << slot->second.first;
          EXPECT_NEAR(p.y, 0.64f, 1e-4);
          // Full-width obstacles on the centre line; side ones exactly 1.7 out.
          if (o->name() == "Full") {
            EXPECT_NEAR(p.x, 0, 1e-4);
          } else {
            EXPECT_NEAR(std::fabs(p.x), 1.7f, 1e-4);
          }
          // emplace reports false when the slot is already taken, so two obstacles in one slot
          // fail here.
          EXPECT_TRUE(obstacleBySlot.emplace(slot->second.first, o->name()).second);
        }
      }
      EXPECT_EQ(ball, 20);
      // From level 10 on, each usable slot must hold an obstacle: 19 minus the 4 skipped ones.
      // Lower levels may leave slots empty, so no count is expected there.
      if (level >= 10) {
        EXPECT_EQ(obstacleBySlot.size(), 15u);
      }
      // Adjacent slots never draw the same kind, and below level 10 only kinds 1 (side) and 3
      // (full) are placed: two side obstacles side by side mean kinds 1 and 2.
      for (const auto& [slotNumber, name] : obstacleBySlot) {
        // The neighbour can be absent because nothing was placed there or because the number is
        // one of the skipped slots, as with 3 after 2.
        auto next = obstacleBySlot.find(slotNumber + 1);
        if (next == obstacleBySlot.end()) continue;
        if (name == "Full") {
          EXPECT_NE(next->second, "Full") << "slots " << slotNumber << ", " << slotNumber + 1;
        }
        if (name == "Side" && next->second == "Side") {
          adjacentSides = true;
          EXPECT_GE(level, 10) << "slots " << slotNumber << ", " << slotNumber + 1;
        }
      }
      EXPECT_TRUE(s.Object("Elsewhere").children().empty());
    }
    if (level >= 10) {
      EXPECT_TRUE(adjacentSides) << "kind 2 never placed at level " << level;
    }
  }
}

TEST(randombilleTest, ObstacleKindsNeverRepeatAndAnEmptySlotEndsAtLevelTen) {
  struct Case {
    int level;
    int maxKind;
  };
  // Below level 10 the draw runs from 1 to 4; from level 10 it stops at 3.
  for (const Case& c : {Case{1, 4}, Case{2, 4}, Case{3, 4}, Case{9, 4}, Case{10, 3}, Case{25, 3}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    levelPlayer::thelevel = c.level;
    bd::Random::Seed(uint64_t(c.level));
    auto s = LevelScene(Spawner(0, 0), kTemplates);
    auto& spawner = s.Get<randombille>("Billes");
    std::map<int, int> seen;
    // Taken from the spawner, not assumed, so that the first draw is also held to the rule against
    // repeats.
    int previous = spawner.lastNumber;
    // Capturing starts after the scene is built, which keeps the start's own line out of the
    // count: 2000 draws must give 2000 lines.
    bd::LogCapture log;
    for (int i = 0; i < 2000; ++i) {
      const int kind = spawner.GetRandomobstacle();
      ASSERT_NE(kind, previous);
      ASSERT_GE(kind, 1);
      ASSERT_LE(kind, c.maxKind);
      ++seen[kind];
      previous = kind;
    }
    // With each kind already known to lie in 1..maxKind, this count proves that every kind in the
    // range was drawn.
    EXPECT_EQ(int(seen.size()), c.maxKind);
    EXPECT_EQ(log.lines().size(), 2000u);
    EXPECT_TRUE(log.Contains("LE LEVEL EST : " + std::to_string(c.level)));
  }
}

TEST(randombilleTest, BallLanesNeverRepeatAndBoundTheOffset) {
  levelPlayer::thelevel = 1;
  bd::Random::Seed(4);
  auto s = LevelScene(Spawner(0, 0), kTemplates);
  auto& spawner = s.Get<randombille>("Billes");
  std::map<int, int> seen;
  // Zero is not a lane, so the first draw cannot clash with it.
  int previous = 0;
  for (int i = 0; i < 1000; ++i) {
    const int lane = spawner.GetRandom();
    ASSERT_NE(lane, previous);
    ++seen[lane];
    previous = lane;
  }
  // Three distinct values with 1 as the smallest and 3 as the largest leave only the lanes 1, 2
  // and 3.
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen.begin()->first, 1);
  EXPECT_EQ(seen.rbegin()->first, 3);

  struct Lane {
    int lane;
    float lo, hi;
  };
  // Lane 1 covers the full width, lane 2 the middle and lane 3 the right edge. Numbers outside
  // 1..3, here 0 and 4, must give an x of exactly 0.
  for (const Lane& l : {Lane{1, -1.5f, 1.5f}, Lane{2, -0.5f, 0.5f}, Lane{3, 1, 1.5f}, Lane{0, 0, 0}, Lane{4, 0, 0}}) {
    // Both start outside any lane and on the wrong side, so the first point replaces them.
    float lo = 10, hi = -10;
    for (int i = 0; i < 500; ++i) {
      // The first argument picks the z slot: 3 stands for the range 94 to 97, as in kBallZ[3].
      const bd::Vec3 p = spawner.GetRandomPoint(3, l.lane);
      lo = std::min(lo, p.x);
      hi = std::max(hi, p.x);
      ASSERT_TRUE(p.z >= 94 && p.z <= 97 && Whole(p.z)) << p.z;
    }
    EXPECT_GE(lo, l.lo) << "lane " << l.lane;
    EXPECT_LE(hi, l.hi) << "lane " << l.lane;
    // The draws spread over most of the lane.
    EXPECT_GE(hi - lo, 0.9f * (l.hi - l.lo)) << "lane " << l.lane;
  }
}

TEST(randombilleTest, PastTheLayoutBallsAndObstaclesGoToTheRootAtZeroZ) {
  levelPlayer::thelevel = 10;  // every drawn kind is placed
  bd::Random::Seed(8);
  // Two more than the layout holds of each: balls 20 and 21, and obstacles 19 and 20.
  auto s = LevelScene(Spawner(22, 21), kTemplates);
  int atRoot = 0, ballsAtRoot = 0;
  for (bd::SceneObject* o : s.scene().roots()) {
    if (o->name() != "Side" && o->name() != "Full" && o->name()[0] != 'B') continue;
    if (o->name() == "Billes") continue;
    ++atRoot;
    ballsAtRoot += o->name()[0] == 'B';
    EXPECT_EQ(o->position().z, 0);
  }
  EXPECT_EQ(ballsAtRoot, 2);
  EXPECT_EQ(atRoot, 4);
}

TEST(randombilleTest, WithNothingToPlaceOnlyTheDebugLineIsWritten) {
  levelPlayer::thelevel = 6;
  // Opened before the scene is built, since the line is written during the start.
  bd::LogCapture log;
  auto s = LevelScene(Spawner(0, 0), kTemplates);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"LE LEVEL EST : 6"});
  for (const char* g : {"G1", "G2", "G3", "G4"}) EXPECT_TRUE(s.Object(g).children().empty());
  EXPECT_EQ(randombille::thelevel2, 6);
}

TEST(randombilleTest, MissingContentStopsThePlacingAndKeepsWhatWasPlaced) {
  levelPlayer::thelevel = 10;
  {
    SCOPED_TRACE("no ball templates");
    bd::LogCapture log;
    // The very first ball fails on the empty list. Balls are placed before obstacles, so the 19
    // obstacles are not reached and the groups stay empty.
    auto s = LevelScene(Spawner(3, 19, "[]"), kTemplates);
    EXPECT_TRUE(log.Contains("error in randombille.Started: index out of range SpawnObjects[0] of 0"));
    for (const char* g : {"G1", "G2", "G3", "G4"}) EXPECT_TRUE(s.Object(g).children().empty());
  }
  {
    SCOPED_TRACE("no second group");
    bd::LogCapture log;
    // Balls 0 to 4 go to G1; ball 5 is the first to need the second group, and the start ends
    // there.
    auto s = LevelScene(Spawner(10, 19, "[B0, B1, B2]", ""), kTemplates);
    EXPECT_TRUE(log.Contains("error in randombille.Started: missing reference bille2"));
    EXPECT_EQ(s.Object("G1").children().size(), 5u);
    EXPECT_TRUE(s.Object("G3").children().empty());
    // The sixth ball was made before its group was looked for; it stays at the root.
    int strays = 0;
    for (bd::SceneObject* o : s.scene().roots()) strays += o->name()[0] == 'B' && o->name() != "Billes";
    EXPECT_EQ(strays, 1);
  }
}

TEST(randombilleTest, DestroyThisShitRemovesActiveBonusObjectsOnly) {
  levelPlayer::thelevel = 1;
  auto s = LevelScene(Spawner(0, 0) + R"(
  - {name: Bonus1, tag: BonusColor}
  - {name: Bonus2, tag: BonusColor, children: [{name: Inner}]}
  - {name: Off, tag: BonusColor, active: false}
)",
               kTemplates);
  // Off matches the tag but is inactive, so it must survive the call.
  EXPECT_TRUE(s.Object("Billes").Send("DestroyThisShit"));
  // The lookups wait for a frame, so a removal carried out at the end of the frame counts too.
  s.engine().RunFrames(1);
  EXPECT_EQ(s.scene().FindPath("Bonus1", true), nullptr);
  EXPECT_EQ(s.scene().FindPath("Inner", true), nullptr);
  EXPECT_NE(s.scene().FindPath("Off", true), nullptr);
}

}  // namespace
}  // namespace game
